// Phase accumulator: increment, accumulated phase, freezing and the moment a
// new frequency takes effect.
#include "dsp/qv_phase_ramp.h"
#include "dsp_test_support.h"

namespace {

// Builds an accumulator ready to step. The reset comes last because setting a frequency does not
// move inc_target by itself, and the tests read inc_target right after this call with no control
// update.
qv_phase_ramp ramp(float fs, float frequency)
{
    qv_phase_ramp o;
    std::memset(&o, 0, sizeof o);
    qv_phase_ramp_init(&o);
    qv_phase_ramp_set_sample_rate(&o, fs);
    qv_phase_ramp_set_frequency(&o, frequency);
    qv_phase_ramp_reset(&o);
    return o;
}

TEST(PhaseRamp, IncrementAt48k)
{
    const qv_phase_ramp o = ramp(48000.0f, 3.0f);
    EXPECT_FLOAT_EQ(o.period, 2.0833333e-5f);
    EXPECT_FLOAT_EQ(o.inc_target, 6.2499996e-5f);
    // A zero coefficient gives the old value no weight, so the increment jumps to its target
    // instead of gliding.
    EXPECT_BITS(o.inc_smoother.coeff, 0x00000000u);
    EXPECT_BITS(o.phase, 0x00000000u);
}

TEST(PhaseRamp, OneNominalPeriodDoesNotEndOnAWholeTurn)
{
    struct row {
        float fs;
        int steps;
        float phase;
    };
    // Rounding adds up over a second: at 44100 the sum ends 0.00052 short of a turn, at 48000 it
    // passes the turn and wraps to 0.00064.
    const row rows[] = {{44100.0f, 44100, 0.99948090f}, {48000.0f, 48000, 0.00064455f}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.fs);
        qv_phase_ramp o = ramp(r.fs, 1.0f);
        float p = 0.0f;
        for (int k = 0; k < r.steps; ++k) {
            p = qv_phase_ramp_step(&o);
            ASSERT_GE(p, 0.0f);
            ASSERT_LT(p, 1.0f);
        }
        // Floats just below 1 lie about 6e-8 apart, so 5e-9 admits a single value in the first
        // row.
        EXPECT_NEAR(p, r.phase, 5e-9);
    }
}

TEST(PhaseRamp, FirstStepAfterResetIsAtTheIncrement)
{
    qv_phase_ramp o = ramp(48000.0f, 3.0f);
    EXPECT_BITS(qv_phase_ramp_step(&o), bits_of(o.inc_target));
}

TEST(PhaseRamp, TinyIncrementFreezesThePhase)
{
    qv_phase_ramp o = ramp(20e6f, 1.0f);  // 5e-8 turns per sample
    // Exact sums would reach 5e-5 after 1000 steps, yet the phase must stay at exactly 0.
    for (int k = 0; k < 1000; ++k) EXPECT_BITS(qv_phase_ramp_step(&o), 0x00000000u);
}

TEST(PhaseRamp, NewFrequencyTakesEffectAtTheNextControlUpdate)
{
    qv_phase_ramp o = ramp(48000.0f, 3.0f);
    // Moves the phase off zero, so the later checks that it is kept mean something.
    for (int k = 0; k < 10; ++k) qv_phase_ramp_step(&o);
    const float inc3 = o.inc_target;
    const float phase = o.phase;
    qv_phase_ramp_set_frequency(&o, 3.0f);
    qv_phase_ramp_update_coeffs_ctrl(&o);
    EXPECT_BITS(o.inc_target, bits_of(inc3));  // the same frequency again leaves it alone
    qv_phase_ramp_set_frequency(&o, 5.0f);
    EXPECT_BITS(o.inc_target, bits_of(inc3));
    EXPECT_BITS(o.phase, bits_of(phase));
    qv_phase_ramp_update_coeffs_ctrl(&o);
    EXPECT_BITS(o.inc_target, bits_of(o.period * 5.0f));
    EXPECT_BITS(o.phase, bits_of(phase));
    // The first step after the update adds the whole new increment to the old phase: no glide and
    // no jump in phase.
    EXPECT_BITS(qv_phase_ramp_step(&o), bits_of((o.period * 5.0f) + phase));
}

}  // namespace
