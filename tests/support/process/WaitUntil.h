// Waiting in a test for a condition, never just for the clock.
#pragma once

#include <chrono>
#include <functional>

namespace klikolov::testkit {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Polls the predicate until it holds or the timeout passes; true if it held.
bool WaitUntil(const std::function<bool()>& predicate, Milliseconds timeout, Milliseconds poll = Milliseconds(5));

}  // namespace klikolov::testkit
