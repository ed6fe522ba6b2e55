// One-pole smoother: coefficients per sample rate, the glide and the snap.
#include <cmath>
#include <limits>

#include "dsp/qv_smoother.h"
#include "dsp_test_support.h"

namespace {

// The forced computation at the end does not depend on the change marks. It is needed because a
// new sample rate sets no mark, and it leaves changed at 0.
qv_smoother_coeffs delay_smoother(float fs)
{
    qv_smoother_coeffs c;
    qv_smoother_init(&c);
    qv_smoother_set_time_constant(&c, 0.05f);
    qv_smoother_set_snap_threshold(&c, 1e-6f);
    qv_smoother_set_sample_rate(&c, fs);
    qv_smoother_force_coeffs(&c);
    return c;
}

TEST(Smoother, CoefficientsPerSampleRate)
{
    struct row {
        float fs;
        float fs_2pi;
        std::uint32_t coeff;
        double time_constant_samples;  // 1 / (1 - coeff), shortened by the approximate reciprocal
    };
    // fs_2pi is the rate divided by 2 pi: 48000 / 6.2832 = 7639.437. An exact 0.05 s would be 2400
    // samples there, where the approximation gives 2360.
    const row rows[] = {{44100.0f, 7018.7329f, 0x3F7FE24Au, 2206.0},
                        {48000.0f, 7639.4370f, 0x3F7FE43Bu, 2360.0},
                        {96000.0f, 15278.874f, 0x3F7FF1E2u, 4642.3}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.fs);
        const qv_smoother_coeffs c = delay_smoother(r.fs);
        EXPECT_BITS(c.cutoff, 0x404BB7DDu);
        EXPECT_FLOAT_EQ(c.fs_2pi, r.fs_2pi);
        EXPECT_BITS(c.coeff, r.coeff);
        // The threshold is kept squared, 1e-6 * 1e-6 = 1e-12, so a distance of either sign can be
        // compared without a root.
        EXPECT_BITS(c.snap_sq, 0x2B8CBCCCu);
        EXPECT_NEAR(1.0 / (1.0 - c.coeff), r.time_constant_samples, 1.0);
        EXPECT_EQ(c.changed, 0u);
    }
}

TEST(Smoother, GlidesWithItsTimeConstant)
{
    const qv_smoother_coeffs c = delay_smoother(48000.0f);
    float state = qv_smoother_step(&c, 0.0f, 1.0f);
    // One step from 0 towards 1 covers 1 - coeff, which is 1 / 2360 = 0.00042373.
    EXPECT_NEAR(state, 0.00042373f, 5e-9);
    int steps = 1;
    // After n steps the state is about 1 - coeff^n, and 0.6321 is 1 - 1/e, so the loop ends after
    // one time constant. The count starts at 1 for the step taken above.
    while (state <= 0.6321f) {
        state = qv_smoother_step(&c, state, 1.0f);
        ++steps;
    }
    EXPECT_EQ(steps, 2360);
}

TEST(Smoother, InfiniteCutoffLandsAtOnce)
{
    qv_smoother_coeffs c;
    qv_smoother_init(&c);
    qv_smoother_set_sample_rate(&c, 48000.0f);
    qv_smoother_update_coeffs_ctrl(&c);
    EXPECT_BITS(c.coeff, 0x00000000u);
    // With a coefficient of 0 even a state of 1e30 leaves no trace in the result.
    for (float state : {0.0f, -5.0f, 1e30f, 3.25f}) EXPECT_BITS(qv_smoother_step(&c, state, 0.75f), bits_of(0.75f));
}

TEST(Smoother, CutoffAtTheLimitIsStillComputed)
{
    qv_smoother_coeffs c;
    qv_smoother_init(&c);
    qv_smoother_set_sample_rate(&c, 48000.0f);
    // Written straight into the field, past the setters, so the forced computation is what picks
    // it up.
    c.cutoff = qv_from_bits(0x4D17C830u);
    qv_smoother_force_coeffs(&c);
    EXPECT_GT(c.coeff, 0.0f);
    // The next float up, which pins the limit to one unit in the last place: the coefficient is
    // positive at the limit and exactly 0 just above it.
    c.cutoff = std::nextafter(c.cutoff, std::numeric_limits<float>::infinity());
    qv_smoother_force_coeffs(&c);
    EXPECT_BITS(c.coeff, 0x00000000u);
}

TEST(Smoother, MarksDecideWhatTheControlUpdateRecomputes)
{
    qv_smoother_coeffs c = delay_smoother(48000.0f);
    const float coeff48 = c.coeff;
    // A new sample rate sets no mark: the update keeps the old coefficient.
    qv_smoother_set_sample_rate(&c, 96000.0f);
    qv_smoother_update_coeffs_ctrl(&c);
    EXPECT_BITS(c.coeff, bits_of(coeff48));
    // A setter marks only its own derived value.
    qv_smoother_set_snap_threshold(&c, 2e-6f);
    qv_smoother_update_coeffs_ctrl(&c);
    EXPECT_BITS(c.coeff, bits_of(coeff48));
    EXPECT_EQ(c.snap_sq, 2e-6f * 2e-6f);
    // The same 0.05 again still sets the mark, and the recomputed coefficient is the one for the
    // 96 kHz set earlier.
    qv_smoother_set_time_constant(&c, 0.05f);
    qv_smoother_update_coeffs_ctrl(&c);
    EXPECT_BITS(c.coeff, 0x3F7FF1E2u);
    EXPECT_EQ(c.changed, 0u);
}

TEST(Smoother, SnapsOntoTheTargetOnceWithinTheThreshold)
{
    const qv_smoother_coeffs c = delay_smoother(48000.0f);
    const float target = 0.0065f;
    float state = 0.0f;
    int steps = 0;
    for (;; ++steps) {
        // Both variants step from the same state, so they may differ only where the snap acts.
        const float plain = qv_smoother_step(&c, state, target);
        const float snapped = qv_smoother_step_snap(&c, state, target);
        const float d = plain - target;
        if (d * d > c.snap_sq) {
            ASSERT_EQ(bits_of(snapped), bits_of(plain)) << "step " << steps;
            state = snapped;
            continue;
        }
        ASSERT_EQ(bits_of(snapped), bits_of(target)) << "step " << steps;
        state = snapped;
        break;
    }
    // Closing from 0.0065 to 1e-6 takes about ln(6500) = 8.8 time constants, so a snap within the
    // first one would be far too early.
    EXPECT_GT(steps, 2360);
    // Once on the target, further steps must not move the state off it.
    for (int k = 0; k < 100; ++k) state = qv_smoother_step_snap(&c, state, target);
    EXPECT_BITS(state, bits_of(target));
    // A NaN distance never snaps.
    EXPECT_TRUE(std::isnan(qv_smoother_step_snap(&c, std::numeric_limits<float>::quiet_NaN(), target)));
}

}  // namespace
