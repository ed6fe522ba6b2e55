#include "host/signals/pitch_track.h"

#include <cmath>
#include <numbers>

namespace qvhost {

PitchTrack trackPitch(const std::vector<float>& output, double sampleRate, double frequency)
{
    PitchTrack track;
    std::size_t first = 0;
    while (first < output.size() && !(std::fabs(output[first]) > 1e-6f)) ++first;
    if (first == output.size()) {
        track.error = "the output is silent";
        return track;
    }
    track.onset = static_cast<double>(first) / sampleRate;

    // Crossing times, each matched to the input crossing m / f it came from:
    // the delay moves far less than a period between crossings.
    std::vector<double> times;
    std::vector<double> delays;
    double predicted = track.onset;
    for (std::size_t n = first + 1; n < output.size(); ++n) {
        const double a = output[n - 1];
        const double b = output[n];
        if (!(a <= 0.0 && b > 0.0)) continue;
        const double t = (static_cast<double>(n - 1) + a / (a - b)) / sampleRate;
        const double m = std::round((t - predicted) * frequency);
        const double delay = t - m / frequency;
        predicted = delay;
        times.push_back(t);
        delays.push_back(delay);
    }
    if (times.size() < 3) {
        track.error = "too few periods of the tone in the output";
        return track;
    }
    for (std::size_t k = 0; k + 1 < times.size(); ++k) {
        // Between two crossings one input period went by, stretched by the
        // change of delay: ratio = 1 - d(delay)/dt.
        const double ratio = (1.0 / frequency) / (times[k + 1] - times[k]);
        track.points.push_back(
            {0.5 * (times[k] + times[k + 1]), 1200.0 * std::log2(ratio), 500.0 * (delays[k] + delays[k + 1])});
    }
    return track;
}

std::vector<float> sineTone(double frequency, double sampleRate, std::size_t samples, float amplitude)
{
    std::vector<float> tone(samples);
    const double step = 2.0 * std::numbers::pi * frequency / sampleRate;
    for (std::size_t n = 0; n < samples; ++n)
        tone[n] = amplitude * static_cast<float>(std::sin(step * static_cast<double>(n)));
    return tone;
}

}  // namespace qvhost
