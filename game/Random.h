// The random source that places the circles, re-seeded from the clock on every tick.
#pragma once

#include <cstdint>

namespace klikolov {

struct RandomSource {
    std::uint32_t RandSeed = 0;

    // Seeds from a clock reading: the UTC time of day in milliseconds.
    void Randomize(std::uint32_t millisecondsOfDay) { RandSeed = millisecondsOfDay; }

    // A value in 0 ... n - 1 for n > 0: steps the seed, then takes the upper 32 bits of n x seed.
    std::int32_t Random(std::int32_t n) {
        RandSeed = RandSeed * 134775813u + 1u;
        return static_cast<std::int32_t>((static_cast<std::int64_t>(n) * RandSeed) >> 32);
    }
};

// The real clock: the current UTC time of day in milliseconds, 0 ... 86 399 999.
std::uint32_t UtcMillisecondsOfDay();

}  // namespace klikolov
