// The libFuzzer entry: every input is one window's life, played as events with the rules checked.
#include "EventSequence.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    klikolov::fuzz::PlayEventSequence({data, size});
    return 0;
}
