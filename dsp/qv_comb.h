// General comb filter on one delay line: feedback, feedforward and blend
// paths, with smoothed gains and smoothed, interpolated delay times.
//   v[n] = x[n] + g_fb * v[n - d_fb]
//   y[n] = g_ff * v[n - d_ff] + g_blend * v[n]
#pragma once

#include <cstddef>

#include "dsp/qv_delay_line.h"
#include "dsp/qv_math.h"
#include "dsp/qv_smoother.h"
#include "dsp/qv_isa.h"

struct qv_smoothed_gain {
    qv_smoother_coeffs smoother;
    float value;   // gain in effect
    float target;  // gain as set
};

struct qv_comb {
    qv_delay_line delay_line;  // the ring holding v
    qv_smoothed_gain blend_gain;
    qv_smoothed_gain ff_gain;
    qv_smoothed_gain fb_gain;
    qv_smoother_coeffs delay_smoother;  // shared by both delay values
    float ff_delay_value;               // seconds, in effect
    float fb_delay_value;               // seconds, in effect
    float sample_rate;                  // Hz
    std::size_t ff_whole;               // feedforward delay in effect: whole samples
    float ff_fraction;                  //   and fraction, in [0, 1)
    std::size_t fb_whole;               // feedback delay in effect less one sample: whole samples
    float fb_fraction;                  //   and fraction
    float ff_delay_target;              // seconds, as set
    float fb_delay_target;              // seconds, as set
};

QV_ISA_BEGIN

inline constexpr float qv_comb_time_constant = 0.05f;
inline constexpr float qv_comb_delay_snap = 1e-6f;  // 0x358637BD

inline void qv_comb_init_gain(qv_smoothed_gain* g)
{
    qv_smoother_init(&g->smoother);
    qv_smoother_set_time_constant(&g->smoother, qv_comb_time_constant);
    g->target = 0.0f;
}

inline void qv_comb_init(qv_comb* c, float max_delay)
{
    qv_delay_line_init(&c->delay_line, max_delay);
    qv_comb_init_gain(&c->blend_gain);
    qv_comb_init_gain(&c->ff_gain);
    qv_comb_init_gain(&c->fb_gain);
    qv_smoother_init(&c->delay_smoother);
    qv_smoother_set_time_constant(&c->delay_smoother, qv_comb_time_constant);
    qv_smoother_set_snap_threshold(&c->delay_smoother, qv_comb_delay_snap);
    c->ff_delay_target = 0.0f;
    c->fb_delay_target = 0.0f;
}

inline void qv_comb_set_sample_rate(qv_comb* c, float fs)
{
    qv_delay_line_set_sample_rate(&c->delay_line, fs);
    qv_smoother_set_sample_rate(&c->blend_gain.smoother, fs);
    qv_smoother_set_sample_rate(&c->ff_gain.smoother, fs);
    qv_smoother_set_sample_rate(&c->fb_gain.smoother, fs);
    qv_smoother_set_sample_rate(&c->delay_smoother, fs);
    qv_smoother_force_coeffs(&c->delay_smoother);
    c->sample_rate = fs;
}

inline std::size_t qv_comb_memory_size(const qv_comb* c) { return qv_delay_line_memory_size(&c->delay_line); }
inline void qv_comb_attach_memory(qv_comb* c, void* block) { qv_delay_line_attach_memory(&c->delay_line, block); }

inline void qv_comb_set_ff_delay(qv_comb* c, float seconds) { c->ff_delay_target = seconds; }
inline void qv_comb_set_fb_delay(qv_comb* c, float seconds) { c->fb_delay_target = seconds; }
inline void qv_comb_set_ff_gain(qv_comb* c, float gain) { c->ff_gain.target = gain; }
inline void qv_comb_set_fb_gain(qv_comb* c, float gain) { c->fb_gain.target = gain; }
inline void qv_comb_set_blend_gain(qv_comb* c, float gain) { c->blend_gain.target = gain; }

// A whole count from a floor: below 2^64 it converts (2^63 and above as
// unsigned values), anything larger, +inf included, counts as `limit`.
inline std::size_t qv_comb_count(float w, std::size_t limit)
{
    if (!(w < 18446744073709551616.0f)) return limit;
    return static_cast<std::size_t>(w);
}

// Splits s - offset samples (taken only when s > offset; else, also for NaN,
// 0 and 0) into whole samples and a fraction. A whole of `length` or more is
// held at `length`, which reads the newest cell: every read stays in the ring.
inline void qv_comb_split(float s, float offset, std::size_t length, std::size_t* whole, float* fraction)
{
    if (s > offset) {
        const float t = s - offset;
        const float w = qv_floor_exact(t);
        *fraction = t - w;
        *whole = qv_comb_count(w, length);
    } else {
        *whole = 0;
        *fraction = 0.0f;
    }
    if (*whole >= length) {
        *whole = length;
        *fraction = 0.0f;
    }
}

// Moves one delay toward its target (when forced or when it differs) and splits it.
inline void qv_comb_track_delay(const qv_comb* c, bool force, float* value, float target, float offset,
                                std::size_t* whole, float* fraction)
{
    if (!force && *value == target) return;
    *value = qv_smoother_step_snap(&c->delay_smoother, *value, target);
    qv_comb_split(*value * c->sample_rate, offset, c->delay_line.length, whole, fraction);
}

inline void qv_comb_do_update_coeffs(qv_comb* c, bool force)
{
    qv_comb_track_delay(c, force, &c->ff_delay_value, c->ff_delay_target, 0.0f, &c->ff_whole, &c->ff_fraction);
    // The feedback delay counts from one sample period: the read comes before the write.
    qv_comb_track_delay(c, force, &c->fb_delay_value, c->fb_delay_target, 1.0f, &c->fb_whole, &c->fb_fraction);
}

inline void qv_comb_reset_gain(qv_smoothed_gain* g)
{
    qv_smoother_force_coeffs(&g->smoother);
    g->value = g->target;
}

inline void qv_comb_reset(qv_comb* c, float x0)
{
    qv_comb_reset_gain(&c->blend_gain);
    qv_comb_reset_gain(&c->ff_gain);
    qv_comb_reset_gain(&c->fb_gain);
    c->ff_delay_value = c->ff_delay_target;
    c->fb_delay_value = c->fb_delay_target;
    qv_comb_do_update_coeffs(c, true);
    // Fill with the steady internal signal for a constant input x0.
    const float g = c->fb_gain.value;
    qv_delay_line_fill(&c->delay_line, (g == 1.0f || g == -1.0f) ? 0.0f : x0 / (1.0f - g));
}

inline void qv_comb_update_coeffs_ctrl(qv_comb* c)
{
    qv_smoother_update_coeffs_ctrl(&c->blend_gain.smoother);
    qv_smoother_update_coeffs_ctrl(&c->ff_gain.smoother);
    qv_smoother_update_coeffs_ctrl(&c->fb_gain.smoother);
}

inline void qv_comb_step_gain(qv_smoothed_gain* g) { g->value = qv_smoother_step(&g->smoother, g->value, g->target); }

inline void qv_comb_update_coeffs_sample(qv_comb* c)
{
    qv_comb_step_gain(&c->blend_gain);
    qv_comb_step_gain(&c->ff_gain);
    qv_comb_step_gain(&c->fb_gain);
    qv_comb_do_update_coeffs(c, false);
}

// The internal signal v that enters the ring. Nothing that is not finite is
// stored: a NaN or infinity would come back through the feedback read
// (even at gain 0, since NaN * 0 is NaN) and silence every later sample.
inline float qv_comb_internal(float r, float fb_gain, float x) { return qv_finite_or_zero((r * fb_gain) + x); }

inline float qv_comb_output(float r, float ff_gain, float blend_gain, float v)
{
    return (r * ff_gain) + (blend_gain * v);
}

inline float qv_comb_step(qv_comb* c, float x)
{
    const float r = qv_delay_line_read(&c->delay_line, c->fb_whole, c->fb_fraction);
    const float v = qv_comb_internal(r, c->fb_gain.value, x);
    qv_delay_line_write(&c->delay_line, v);
    const float r2 = qv_delay_line_read(&c->delay_line, c->ff_whole, c->ff_fraction);
    return qv_comb_output(r2, c->ff_gain.value, c->blend_gain.value, v);
}

QV_ISA_END
