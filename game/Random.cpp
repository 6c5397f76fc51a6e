// The real clock behind the random source.
#include "Random.h"

#include <chrono>

namespace klikolov {

std::uint32_t UtcMillisecondsOfDay() {
    using namespace std::chrono;
    const auto now = floor<milliseconds>(system_clock::now());
    return static_cast<std::uint32_t>((now - floor<days>(now)).count());
}

}  // namespace klikolov
