// Takes over the parameter values from the processor's saved state.
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "controller/controller_instance.h"
#include "controller/controller_operations.h"
#include "processor/state_read.h"

namespace {

// Rate and Amount as little-endian 32-bit floats, in data order.
constexpr Steinberg_int64 kBlobSize = 4 * kParameterCount;

float blobValue(const unsigned char* bytes, std::size_t position)
{
    const unsigned char* b = bytes + 4 * position;
    const std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return std::bit_cast<float>(bits);
}

}  // namespace

Steinberg_tresult SMTG_STDCALL controllerSetComponentState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    void* buffer = nullptr;
    Steinberg_int64 length = 0;
    if (stateRead(state, &buffer, &length) != 0) return Steinberg_kResultFalse;

    // Bytes behind the blob are ignored; a shorter stream or a NaN changes nothing.
    bool accepted = length >= kBlobSize;
    float values[kParameterCount] = {};
    for (std::size_t k = 0; accepted && k < kParameterCount; ++k) {
        values[k] = blobValue(static_cast<const unsigned char*>(buffer), k);
        accepted = values[k] == values[k];
    }
    if (accepted) {
        controllerInstance* c = controllerOf(self);
        for (std::size_t k = 0; k < kParameterCount; ++k)
            c->plainValues[k] = parameterAdjustPlain(parameterInData[k], static_cast<double>(values[k]));
    }
    std::free(buffer);
    return accepted ? Steinberg_kResultOk : Steinberg_kResultFalse;
}
