// One-pole smoother: a coefficient record configured at control rate, and a
// bare float state per smoothed value that its owner advances every sample.
#pragma once

#include <cstdint>
#include <limits>

#include "dsp/qv_math.h"
#include "dsp/qv_isa.h"

// Marks of `changed`: which derived value the next control-rate update recomputes.
inline constexpr std::uint32_t qv_smoother_cutoff_mark = 1u;
inline constexpr std::uint32_t qv_smoother_threshold_mark = 2u;

struct qv_smoother_coeffs {
    float fs_2pi;           // sample rate / 2pi
    float coeff;            // share of the distance to the target left after one step
    float snap_sq;          // snap_threshold squared
    float cutoff;           // Hz; +inf means no smoothing
    float snap_threshold;   // distance within which the snapping step lands on the target
    std::uint32_t changed;  // qv_smoother_*_mark bits
};

QV_ISA_BEGIN

inline constexpr float qv_inv_2pi = 0.15915494f;  // 0x3E22F983

inline void qv_smoother_init(qv_smoother_coeffs* c)
{
    c->cutoff = std::numeric_limits<float>::infinity();
    c->snap_threshold = 0.0f;
    c->changed = qv_smoother_cutoff_mark | qv_smoother_threshold_mark;
}

inline void qv_smoother_set_sample_rate(qv_smoother_coeffs* c, float fs) { c->fs_2pi = qv_inv_2pi * fs; }

inline void qv_smoother_set_time_constant(qv_smoother_coeffs* c, float tau)
{
    c->cutoff = qv_inv_2pi * qv_recip_approx(tau);
    c->changed |= qv_smoother_cutoff_mark;
}

inline void qv_smoother_set_snap_threshold(qv_smoother_coeffs* c, float threshold)
{
    c->snap_threshold = threshold;
    c->changed |= qv_smoother_threshold_mark;
}

// Backward-Euler pole; a cutoff above 1e9/(2pi) Hz (time constant under 1 ns) lands at once.
inline float qv_smoother_coeff_of(const qv_smoother_coeffs* c)
{
    if (c->cutoff > qv_from_bits(0x4D17C830u)) return 0.0f;
    return qv_recip_approx(c->cutoff + c->fs_2pi) * c->fs_2pi;
}

inline void qv_smoother_force_coeffs(qv_smoother_coeffs* c)
{
    c->coeff = qv_smoother_coeff_of(c);
    c->snap_sq = c->snap_threshold * c->snap_threshold;
    c->changed = 0u;
}

inline void qv_smoother_update_coeffs_ctrl(qv_smoother_coeffs* c)
{
    if (c->changed == 0u) return;
    if (c->changed & qv_smoother_cutoff_mark) c->coeff = qv_smoother_coeff_of(c);
    if (c->changed & qv_smoother_threshold_mark) c->snap_sq = c->snap_threshold * c->snap_threshold;
    c->changed = 0u;
}

inline float qv_smoother_step(const qv_smoother_coeffs* c, float state, float target)
{
    return ((state - target) * c->coeff) + target;
}

// Plain step, then onto the target once within snap_threshold of it (a NaN distance never snaps).
inline float qv_smoother_step_snap(const qv_smoother_coeffs* c, float state, float target)
{
    float y = ((state - target) * c->coeff) + target;
    const float d = y - target;
    if (d * d <= c->snap_sq) y = target;
    return y;
}

QV_ISA_END
