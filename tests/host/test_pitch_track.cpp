// The pitch measurement of qvhost plot, on signals with a known delay.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/signals/pitch_track.h"

using namespace qvhost;

namespace {
constexpr double kRate = 48000;
constexpr double kTone = 1000;

// sin(2 pi f (t - d(t))) for t past the delay, silence before.
std::vector<float> delayedTone(double (*delay)(double), std::size_t samples)
{
    std::vector<float> out(samples);
    for (std::size_t n = 0; n < samples; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double u = t - delay(t);
        out[n] = u < 0 ? 0.0f : static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * kTone * u));
    }
    return out;
}

double swinging(double t) { return 0.004 + 0.001 * std::sin(2 * std::numbers::pi * 3 * t); }
double fixed(double) { return 0.0123; }
}  // namespace

TEST(PitchTrack, MeasuresASwingingDelayAndThePitchItImplies)
{
    const PitchTrack track = trackPitch(delayedTone(swinging, 96000), kRate, kTone);
    ASSERT_EQ(track.error, "");
    ASSERT_GT(track.points.size(), 1800u);
    // The output starts where t = d(t), about 4.0768 ms, at the next sample.
    EXPECT_NEAR(track.onset, 0.0040768, 1.0 / kRate);
    double most = 0;
    for (const PitchPoint& p : track.points) {
        EXPECT_NEAR(p.delayMs, 1000 * swinging(p.time), 0.002) << "at " << p.time;
        // ratio = 1 - d'(t)
        const double slope = 0.001 * 2 * std::numbers::pi * 3 * std::cos(2 * std::numbers::pi * 3 * p.time);
        EXPECT_NEAR(p.cents, 1200 * std::log2(1 - slope), 0.3) << "at " << p.time;
        most = std::max(most, std::fabs(p.cents));
    }
    // The largest swing is the downward one, where the delay grows fastest.
    EXPECT_NEAR(most, -1200 * std::log2(1 - 0.006 * std::numbers::pi), 0.3);
}

TEST(PitchTrack, AFixedDelayHasNoPitchChange)
{
    const PitchTrack track = trackPitch(delayedTone(fixed, 48000), kRate, kTone);
    ASSERT_EQ(track.error, "");
    for (const PitchPoint& p : track.points) {
        EXPECT_NEAR(p.cents, 0.0, 0.01);
        EXPECT_NEAR(p.delayMs, 12.3, 0.001);
    }
}

TEST(PitchTrack, SilenceAndTooShortAToneAreReported)
{
    EXPECT_EQ(trackPitch(std::vector<float>(4800), kRate, kTone).error, "the output is silent");
    EXPECT_EQ(trackPitch(sineTone(kTone, kRate, 60), kRate, kTone).error, "too few periods of the tone in the output");
}
