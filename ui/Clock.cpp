// The real clock.
#include "Clock.h"

#include <chrono>

namespace klikolov::ui {

// Reduces the system clock's reading to a time of day by dropping whole days.
std::uint32_t utcMillisecondsOfDay() {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    // Flooring to days gives the last UTC midnight, so 00:00:01.5 returns 1500.
    return static_cast<std::uint32_t>((now - floor<days>(now)).count());
}

}  // namespace klikolov::ui
