// Values the processor tests hand over: automation points and state blobs.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "params/parameters.h"

namespace qvtest {

using Points = std::vector<std::pair<std::int32_t, double>>;  // (sample offset, normalized value)
using Blob = std::vector<unsigned char>;

// The processor's state blob holding Rate and Amount, and every further
// parameter at its default: little-endian floats in data order. A parameter
// added later leaves the tests' blobs whole.
inline Blob blobOf(float rate, float amount)
{
    Blob blob;
    for (std::size_t k = 0; k < kParameterCount; ++k) {
        const float v = k == 0 ? rate : k == 1 ? amount : static_cast<float>(parameterInData[k].def);
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) blob.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    return blob;
}

// Sample rates the processor refuses, as the host gives them (double): not
// finite and positive, or not once narrowed to the processor's float (1e300
// becomes infinity, 1e-60 zero).
struct RefusedRate {
    const char* name;
    double rate;
};
inline constexpr RefusedRate kRefusedSampleRates[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"-infinity", -std::numeric_limits<double>::infinity()},
    {"+infinity", std::numeric_limits<double>::infinity()},
    {"0", 0.0},
    {"-0", -0.0},
    {"-48000", -48000.0},
    {"-44100", -44100.0},
    {"1e300", 1e300},
    {"1e-60", 1e-60},
};

}  // namespace qvtest
