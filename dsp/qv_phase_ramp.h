// Phase accumulator of the low-frequency oscillator, in turns per sample.
#pragma once

#include "dsp/qv_math.h"
#include "dsp/qv_smoother.h"
#include "dsp/qv_isa.h"

struct qv_phase_ramp {
    qv_smoother_coeffs inc_smoother;  // left at infinite cutoff: the increment is not smoothed
    float inc_value;                  // increment used for the current sample, turns per sample
    float period;                     // 1/fs, seconds
    float inc_target;                 // frequency * period
    float frequency;                  // Hz, as last set
    float frequency_used;             // frequency inc_target was computed from
    float phase;                      // turns, in [0, 1)
};

QV_ISA_BEGIN

// Increments below this magnitude freeze the phase.
inline constexpr float qv_phase_ramp_min_inc = 6e-8f;  // 0x3380D959

inline void qv_phase_ramp_init(qv_phase_ramp* o)
{
    qv_smoother_init(&o->inc_smoother);
    o->frequency = 1.0f;
}

inline void qv_phase_ramp_set_sample_rate(qv_phase_ramp* o, float fs)
{
    qv_smoother_set_sample_rate(&o->inc_smoother, fs);
    o->period = 1.0f / fs;
}

inline void qv_phase_ramp_set_frequency(qv_phase_ramp* o, float frequency) { o->frequency = frequency; }

inline void qv_phase_ramp_reset(qv_phase_ramp* o)
{
    qv_smoother_force_coeffs(&o->inc_smoother);
    o->phase = 0.0f;
    o->frequency_used = o->frequency;
    o->inc_target = o->period * o->frequency;
    o->inc_value = o->inc_target;
}

// Takes up a frequency set since the last block.
inline void qv_phase_ramp_update_coeffs_ctrl(qv_phase_ramp* o)
{
    qv_smoother_update_coeffs_ctrl(&o->inc_smoother);
    if (!(o->frequency == o->frequency_used)) {
        o->inc_target = o->period * o->frequency;
        o->frequency_used = o->frequency;
    }
}

// The phase increment actually added: a vanishing one counts as zero.
inline float qv_phase_ramp_effective_inc(float inc) { return qv_abs(inc) < qv_phase_ramp_min_inc ? 0.0f : inc; }

// One advance of the phase by i turns, folded back into [0, 1).
inline float qv_phase_ramp_advance(float phase, float i)
{
    const float x = i + phase;
    return x - qv_floor_exact(x);
}

inline float qv_phase_ramp_step(qv_phase_ramp* o)
{
    o->inc_value = qv_smoother_step(&o->inc_smoother, o->inc_value, o->inc_target);
    o->phase = qv_phase_ramp_advance(o->phase, qv_phase_ramp_effective_inc(o->inc_value));
    return o->phase;
}

QV_ISA_END
