// The real clock the game's random source is seeded from.
#pragma once

#include <cstdint>

namespace klikolov::ui {

// The current UTC time of day in milliseconds, 0 ... 86 399 999.
std::uint32_t utcMillisecondsOfDay();

}  // namespace klikolov::ui
