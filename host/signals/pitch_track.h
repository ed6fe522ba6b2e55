// Measures what a delay-based effect did to a sine that started at phase 0
// at time 0: from the positive-going zero crossings of the output, the pitch
// deviation between crossings (cents) and the delay of each crossing behind
// the input's crossing it came from.
#pragma once

#include <string>
#include <vector>

namespace qvhost {

struct PitchPoint {
    double time = 0;     // seconds, output timeline
    double cents = 0;    // pitch against the input tone
    double delayMs = 0;  // how far the output lags the input here
};

struct PitchTrack {
    std::vector<PitchPoint> points;
    double onset = 0;  // seconds until the output first leaves silence
    std::string error;
};

PitchTrack trackPitch(const std::vector<float>& output, double sampleRate, double frequency);

// The input such a measurement expects: sin(2 pi f t) from t = 0.
std::vector<float> sineTone(double frequency, double sampleRate, std::size_t samples, float amplitude = 0.5f);

}  // namespace qvhost
