// Comb filter: delay splits, smoothing of the delay, reset fills, the
// feedback recurrence, the ring guard and non-finite input.
#include <cmath>
#include <limits>

#include "dsp/qv_comb.h"
#include "dsp_test_support.h"

namespace {

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct comb_on_block {
    qv_comb c;
    std::vector<float> block;

    comb_on_block(float fs, float ff_gain, float fb_gain, float blend_gain, float ff_delay, float fb_delay,
                  float x0 = 0.0f)
    {
        std::memset(&c, 0, sizeof c);
        qv_comb_init(&c, 0.04f);
        qv_comb_set_ff_gain(&c, ff_gain);
        qv_comb_set_fb_gain(&c, fb_gain);
        qv_comb_set_blend_gain(&c, blend_gain);
        qv_comb_set_ff_delay(&c, ff_delay);
        qv_comb_set_fb_delay(&c, fb_delay);
        qv_comb_set_sample_rate(&c, fs);
        block.assign(qv_comb_memory_size(&c) / sizeof(float), -1.0f);
        qv_comb_attach_memory(&c, block.data());
        qv_comb_reset(&c, x0);
    }

    float step(float x)
    {
        qv_comb_update_coeffs_ctrl(&c);
        qv_comb_update_coeffs_sample(&c);
        return qv_comb_step(&c, x);
    }
};

TEST(Comb, DelaySplitsIntoWholeAndFraction)
{
    struct row {
        float ff_delay;
        float fb_delay;
        std::size_t ff_whole;
        float ff_fraction;
        std::size_t fb_whole;
        float fb_fraction;
    };
    const float period = 1.0f / 48000.0f;
    const row rows[] = {
        {0.0065f, 0.0065f, 312, 0.0f, 311, 0.0f},      // s = 312.0
        {0.00651f, 0.00651f, 312, 0.48f, 311, 0.48f},  // s = 312.48
        {0.0f, 0.0f, 0, 0.0f, 0, 0.0f},
        {-0.001f, period, 0, 0.0f, 0, 0.0f},   // no delay below 0; a feedback delay of one period is the shortest
        {0.1f, 1.0f, 1921, 0.0f, 1921, 0.0f},  // beyond the ring: held at its length
        {inf, inf, 0, 0.0f, 0, 0.0f},          // the forced step from inf toward inf is NaN: no delay
        {nan_value, nan_value, 0, 0.0f, 0, 0.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.ff_delay);
        comb_on_block b(48000.0f, 1.0f, 0.0f, 0.0f, r.ff_delay, r.fb_delay);
        EXPECT_EQ(b.c.ff_whole, r.ff_whole);
        EXPECT_NEAR(b.c.ff_fraction, r.ff_fraction, 1e-3);
        EXPECT_EQ(b.c.fb_whole, r.fb_whole);
        EXPECT_NEAR(b.c.fb_fraction, r.fb_fraction, 1e-3);
        for (int k = 0; k < 3000; ++k) b.step(1.0f);  // reads stay inside the ring
    }
}

TEST(Comb, PureDelayWithZeroDelaysPassesTheInput)
{
    comb_on_block b(48000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    for (float x : {0.5f, -0.25f, 1e-3f, 3.0f, -7.5f}) EXPECT_BITS(b.step(x), bits_of(x));
}

TEST(Comb, ChangedDelayGlidesSampleBySample)
{
    comb_on_block b(48000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    qv_comb_set_ff_delay(&b.c, 0.0065f);
    float expected = 0.0f;
    for (int k = 0; k < 5000; ++k) {
        expected = qv_smoother_step_snap(&b.c.delay_smoother, expected, 0.0065f);
        b.step(0.0f);
        ASSERT_EQ(bits_of(b.c.ff_delay_value), bits_of(expected)) << k;
        const float s = expected * 48000.0f;
        ASSERT_EQ(b.c.ff_whole, static_cast<std::size_t>(std::floor(s))) << k;
        ASSERT_EQ(bits_of(b.c.ff_fraction), bits_of(s - std::floor(s))) << k;
    }
    EXPECT_GT(b.c.ff_whole, 250u);  // still on its way to 312 after 5000 samples
    EXPECT_LT(b.c.ff_whole, 312u);
}

TEST(Comb, ResetFillsWithTheSteadyInternalSignal)
{
    struct row {
        float fb_gain;
        float x0;
        float fill;
    };
    const row rows[] = {{1.0f, 3.0f, 0.0f}, {-1.0f, 3.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 1.0f, 2.0f}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.fb_gain);
        comb_on_block b(48000.0f, 1.0f, r.fb_gain, 0.0f, 0.001f, 0.001f, r.x0);
        EXPECT_EQ(b.c.delay_line.write_index, 0u);
        for (float cell : b.block) ASSERT_BITS(cell, bits_of(r.fill));
    }
}

TEST(Comb, FeedbackAddsTheDelayedInternalSignal)
{
    // A feedback delay of 10 periods: v[n] = x[n] + 0.5 v[n - 10], read back undelayed.
    comb_on_block b(48000.0f, 1.0f, 0.5f, 0.0f, 0.0f, 10.0f / 48000.0f);
    ASSERT_EQ(b.c.fb_whole, 9u);
    for (int n = 0; n < 40; ++n) {
        const float y = b.step(n == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(y, n % 10 == 0 ? std::ldexp(1.0f, -(n / 10)) : 0.0f) << n;
    }
}

TEST(Comb, SampleRateChangeGivesANewRingAndNewCoefficients)
{
    comb_on_block b(48000.0f, 1.0f, 0.0f, 0.0f, 0.001f, 0.001f);
    const float coeff48 = b.c.ff_gain.smoother.coeff;
    qv_comb_set_sample_rate(&b.c, 96000.0f);
    b.block.assign(qv_comb_memory_size(&b.c) / sizeof(float), -1.0f);
    qv_comb_attach_memory(&b.c, b.block.data());
    qv_comb_reset(&b.c, 0.0f);
    EXPECT_EQ(b.c.delay_line.length, 3841u);
    EXPECT_EQ(b.c.ff_whole, 96u);
    EXPECT_BITS(b.c.delay_smoother.coeff, 0x3F7FF1E2u);
    EXPECT_BITS(b.c.ff_gain.smoother.coeff, 0x3F7FF1E2u);
    EXPECT_NE(bits_of(coeff48), bits_of(b.c.ff_gain.smoother.coeff));
    EXPECT_BITS(b.c.delay_smoother.snap_sq, 0x2B8CBCCCu);
}

TEST(Comb, NonFiniteInputNeverReachesLaterOutput)
{
    // Feedback gain 0 still multiplies what it reads: a NaN in the ring would
    // come back on every later sample. Nothing non-finite is stored.
    for (float fb_gain : {0.0f, 0.5f}) {
        SCOPED_TRACE(fb_gain);
        comb_on_block b(48000.0f, 1.0f, fb_gain, 0.0f, 0.001f, 0.0005f);
        for (float bad : {nan_value, inf, -inf}) {
            b.step(1.0f);
            b.step(bad);
            for (int k = 0; k < 200; ++k) ASSERT_TRUE(std::isfinite(b.step(0.25f))) << k;
        }
        for (float cell : b.block) ASSERT_TRUE(std::isfinite(cell));
    }
}

TEST(Comb, InterpolationOverflowIsKeptOutOfTheRing)
{
    // Neighbours of opposite sign near the float limit overflow in x1 - x0:
    // the read is NaN although every sample is finite. It is not stored.
    comb_on_block b(48000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    b.step(3e38f);
    b.step(-3e38f);
    EXPECT_BITS(b.step(1.0f), 0x00000000u);
    for (int k = 0; k < 10; ++k) EXPECT_BITS(b.step(0.5f), bits_of(0.5f));
}

TEST(Comb, FiniteInputKeepsTheRecurrenceBitForBit)
{
    // The guard changes nothing for finite values: v = (r * g_fb) + x.
    comb_on_block b(48000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const float rows[] = {-0.0f, 0.0f, 1e-40f, -1e-40f, 3e38f, 1.0f, -3e38f, -0.0f};
    for (float x : rows) {
        const float r = qv_delay_line_read(&b.c.delay_line, b.c.fb_whole, b.c.fb_fraction);
        const float v = (r * 0.0f) + x;
        EXPECT_BITS(b.step(x), bits_of(v)) << x;
    }
}

}  // namespace
