// The random source that places the circles, re-seeded from the clock on every tick.
#pragma once

#include <cstdint>

namespace klikolov {

struct RandomSource {
    std::uint32_t seed = 0;

    // Seeds from a clock reading: the UTC time of day in milliseconds.
    void reseed(std::uint32_t millisecondsOfDay) { seed = millisecondsOfDay; }

    // A value in 0 ... n - 1 for n > 0: steps the seed, then takes the upper 32 bits of n x seed.
    std::int32_t next(std::int32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * seed) >> 32);
    }
};

}  // namespace klikolov
