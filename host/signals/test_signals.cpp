#include "host/signals/test_signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qvhost {

std::vector<float> noise(std::size_t samples, std::uint32_t seed, float amplitude)
{
    std::vector<float> out(samples);
    std::uint32_t state = seed ? seed : 1;
    for (float& s : out) {
        state ^= state << 13;  // xorshift32
        state ^= state >> 17;
        state ^= state << 5;
        s = amplitude * (static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }
    return out;
}

namespace {

// sin(x) from basic arithmetic alone, so the tune has the same bits on every
// platform (the C libraries' sin differ in the last bit): x brought into
// [-pi/2, pi/2], then its Taylor series to x^17.
double steadySine(double x)
{
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    x -= kTwoPi * std::round(x / kTwoPi);
    if (x > std::numbers::pi / 2) x = std::numbers::pi - x;
    if (x < -std::numbers::pi / 2) x = -std::numbers::pi - x;
    const double x2 = x * x;
    double sum = 1.0;
    for (int k = 17; k > 1; k -= 2) sum = 1.0 - x2 / (k * (k - 1)) * sum;
    return x * sum;
}

}  // namespace

std::vector<float> demoTune(double sampleRate, double seconds)
{
    // A minor arpeggio, then its top note held: each note 0.75 s.
    constexpr double kNotes[] = {220.0, 261.63, 329.63, 440.0, 329.63, 261.63};
    constexpr double kNote = 0.75;
    const auto samples = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> out(samples);
    constexpr std::size_t kLast = std::size(kNotes) - 1;
    for (std::size_t n = 0; n < samples; ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        const std::size_t index = std::min(static_cast<std::size_t>(t / kNote), kLast);
        const double f = kNotes[index];
        const double local = t - static_cast<double>(index) * kNote;
        // Short fades at both ends of every note, so the notes do not click.
        const double end = index < kLast ? kNote : seconds - static_cast<double>(kLast) * kNote;
        const double envelope = std::fmax(0.0, std::min({1.0, local / 0.02, (end - local) / 0.03}));
        double v = 0;
        for (int h = 1; h <= 5; ++h) v += steadySine(2.0 * std::numbers::pi * f * h * local) / (h * h);
        out[n] = static_cast<float>(0.35 * envelope * v);
    }
    return out;
}

}  // namespace qvhost
