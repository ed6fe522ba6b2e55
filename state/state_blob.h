// The processor's saved state: the plain values in data order, each a
// little-endian 32-bit float, with nothing else around them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "abi/vst3_abi.h"
#include "params/parameters.h"

inline constexpr Steinberg_int64 kStateBlobSize = kParameterCount * sizeof(float);
static_assert(kStateBlobSize == 8);

// Value at blob position k.
inline float stateBlobValue(const unsigned char* blob, std::size_t k)
{
    const unsigned char* at = blob + 4 * k;
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(at[b]) << (8 * b);
    return std::bit_cast<float>(bits);
}

// A blob's values in data order, and the verdict on them: a blob holding a
// NaN at any position is refused whole.
struct StateBlobValues {
    float values[kParameterCount];
    bool numbers;  // no value is a NaN
};

inline StateBlobValues stateBlobDecode(const unsigned char* blob)
{
    StateBlobValues decoded{{}, true};
    for (std::size_t k = 0; k < kParameterCount; ++k) {
        decoded.values[k] = stateBlobValue(blob, k);
        decoded.numbers = decoded.numbers && decoded.values[k] == decoded.values[k];
    }
    return decoded;
}

inline void stateBlobPut(unsigned char* blob, std::size_t k, float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b) blob[4 * k + static_cast<std::size_t>(b)] = static_cast<unsigned char>(bits >> (8 * b));
}
