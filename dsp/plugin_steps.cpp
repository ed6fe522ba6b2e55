/*
 * Sweeps the comb's feedforward delay around centre_delay with a sine, setting a new target before
 * each sample is smoothed and filtered.
 */
#include "dsp/plugin_steps.h"

void plugin_process_by_steps(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n)
{
    const float* x = inputs[0];
    float* y = outputs[0];
    qv_phase_ramp_update_coeffs_ctrl(&p->lfo);
    qv_comb_update_coeffs_ctrl(&p->comb);
    for (std::size_t i = 0; i < n; ++i) {
        const float s = qv_sin_turns_approx(qv_phase_ramp_step(&p->lfo));
        qv_comb_set_ff_delay(&p->comb, (s * p->mod_depth) + p->centre_delay);
        // Returns early for each gain smoother, because the call before the loop cleared their
        // marks.
        qv_comb_update_coeffs_ctrl(&p->comb);
        qv_comb_update_coeffs_sample(&p->comb);
        y[i] = qv_comb_step(&p->comb, x[i]);  // x[i] is read before y[i] is written
    }
}
