#include "dsp/plugin.h"

namespace {

constexpr float max_delay_seconds = 0.04f;  // 0x3D23D70A: holds 2A at Rate 1 Hz, Amount 2
constexpr float twelfth = 0.083333336f;     // 0x3DAAAAAB

// A parameter, a rate or a ring the block loop has not yet looked at.
void forget_steadiness(plugin* p) { p->memo.steady = 0; }

// The depth product A sets both the centre of the swing and its depth.
void apply_depth(plugin* p)
{
    // The steepest slope of A * sin(2pi Rate t) is 2pi Rate A, here 2^(Amount / 12) - 1. Rate 1
    // and Amount 2 give about 0.159 * 0.1225 = 0.0195 s.
    const float a = p->rate_term * p->amount_term;
    p->centre_delay = a;
    p->mod_depth = a;
    qv_comb_set_fb_delay(&p->comb, a);
}

}  // namespace

void plugin_init(plugin* p)
{
    qv_phase_ramp_init(&p->lfo);
    qv_comb_init(&p->comb, max_delay_seconds);
    qv_comb_set_blend_gain(&p->comb, 0.0f);
    qv_comb_set_ff_gain(&p->comb, 1.0f);
    qv_comb_set_fb_gain(&p->comb, 0.0f);
    p->centre_delay = 0.0f;
    p->mod_depth = 0.0f;
    p->rate_term = qv_inv_2pi;
    p->amount_term = 0.0f;
    p->memo = {};
}

void plugin_set_sample_rate(plugin* p, float fs)
{
    qv_phase_ramp_set_sample_rate(&p->lfo, fs);
    qv_comb_set_sample_rate(&p->comb, fs);
    p->memo = {};
}

std::size_t plugin_memory_size(const plugin* p) { return qv_comb_memory_size(&p->comb); }

void plugin_attach_memory(plugin* p, void* block)
{
    qv_comb_attach_memory(&p->comb, block);
    p->memo = {};
}

void plugin_reset(plugin* p)
{
    qv_phase_ramp_reset(&p->lfo);
    const float y0 = qv_sin_turns_approx(0.0f);
    qv_comb_set_ff_delay(&p->comb, (y0 * p->mod_depth) + p->centre_delay);
    qv_comb_reset(&p->comb, 0.0f);
    // The fill gave every cell one value: all clean or none.
    const qv_delay_line* l = &p->comb.delay_line;
    p->memo = {0, (qv_bits(l->buffer[0]) >> 23 & 0xFFu) <= 252u ? l->length : 0};
}

void plugin_set_parameter(plugin* p, std::size_t index, float value)
{
    if (index == plugin_param_rate) {
        qv_phase_ramp_set_frequency(&p->lfo, value);
        p->rate_term = qv_recip_approx(value) * qv_inv_2pi;
    } else if (index == plugin_param_amount) {
        const float x = value * twelfth;
        // The -126 test repeats the one inside qv_exp2_approx on purpose: the
        // term is -1 there by definition, not by what 2^x - 1 gives.
        p->amount_term = (-126.0f > x) ? -1.0f : qv_exp2_approx(x) - 1.0f;
    }
    apply_depth(p);
    forget_steadiness(p);
}
