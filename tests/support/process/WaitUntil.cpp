// Waiting for a condition, polling.
#include "WaitUntil.h"

#include <thread>

namespace klikolov::testkit {

// Polls a condition against a steady clock. The predicate is tested before the deadline, so even a
// zero timeout tests it once.
bool WaitUntil(const std::function<bool()>& predicate, Milliseconds timeout, Milliseconds poll) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (predicate()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(poll);
    }
}

}  // namespace klikolov::testkit
