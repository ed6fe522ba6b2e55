// Signals the host generates: noise for the checks and the demo tune.
#pragma once

#include <cstdint>
#include <vector>

namespace qvhost {

// Uniform noise in [-amplitude, amplitude), the same for the same seed.
std::vector<float> noise(std::size_t samples, std::uint32_t seed = 1, float amplitude = 0.5f);

// A short phrase of held notes with a few harmonics each, where a vibrato
// is easy to hear.
std::vector<float> demoTune(double sampleRate, double seconds);

}  // namespace qvhost
