// Values the processor tests hand over: automation points and state blobs.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace qvtest {

using Points = std::vector<std::pair<std::int32_t, double>>;  // (sample offset, normalized value)
using Blob = std::vector<unsigned char>;

// Little-endian bytes of (Rate, Amount): the processor's state blob.
inline Blob blobOf(float rate, float amount)
{
    Blob blob;
    for (float v : {rate, amount}) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) blob.push_back(static_cast<unsigned char>(bits >> (8 * b)));
    }
    return blob;
}

}  // namespace qvtest
