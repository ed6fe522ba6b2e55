// Deterministic white noise for tests and benchmarks: a 32-bit linear
// congruential generator and integer-to-float steps only, so a seed gives the
// same samples on every platform and compiler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvtest {

class SeededNoise {
public:
    explicit SeededNoise(std::uint32_t seed) : state_(seed) {}

    std::uint32_t nextBits()
    {
        state_ = state_ * 1664525u + 1013904223u;
        return state_;
    }
    // The next sample, in [-amplitude, amplitude): the step's bits as a signed
    // fraction of 2^31, exact for amplitudes that are powers of two.
    float next(float amplitude = 1.0f)
    {
        return static_cast<float>(static_cast<std::int32_t>(nextBits())) * (amplitude / 2147483648.0f);
    }

private:
    std::uint32_t state_;
};

inline std::vector<float> seededNoise(std::size_t samples, std::uint32_t seed, float amplitude = 1.0f)
{
    SeededNoise noise(seed);
    std::vector<float> out(samples);
    for (float& s : out) s = noise.next(amplitude);
    return out;
}

}  // namespace qvtest
