// The vibrato engine: an oscillator swinging the delay of a comb filter set up
// as a pure delay, so that what is read back rises and falls in pitch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "dsp/qv_comb.h"
#include "dsp/qv_phase_ramp.h"

// What the block loop has learnt of the record and keeps across calls, so
// that a steady block does not test again what the last one found. Every
// operation but plugin_process clears what it may change.
struct plugin_loop_memo {
    std::uint32_t steady;     // plugin_memo_*: what the last block found
    std::size_t clean_cells;  // newest cells of the ring, back from the write position, known below 2^126
};

// The last block found the smoothers settled and the phase step in (0, 1);
// quiet: also the feedback delay resting for good and its gain +0.
inline constexpr std::uint32_t plugin_memo_steady = 1u;
inline constexpr std::uint32_t plugin_memo_quiet = 2u;

// [main] while it is set up, [audio] while it processes, never both at once:
// the tags of the operations below hold for every field.
struct plugin {
    qv_phase_ramp lfo;   // modulation oscillator; its frequency is the Rate
    qv_comb comb;        // the modulated delay; its ring is the caller's block
    float centre_delay;  // seconds: the depth product A
    float mod_depth;     // seconds: peak deviation from the centre, also A
    float rate_term;     // 1 / (2pi Rate)
    float amount_term;   // 2^(Amount / 12) - 1
    plugin_loop_memo memo;
};

// Engine parameter indices.
inline constexpr std::size_t plugin_param_rate = 0;
inline constexpr std::size_t plugin_param_amount = 1;

// A sample rate the engine can run at: finite and above 0. Every front
// refuses any other before it reaches plugin_set_sample_rate.
inline bool plugin_usable_sample_rate(float fs) { return fs > 0.0f && fs <= std::numeric_limits<float>::max(); }

// [main] once, after the caller zero-fills the record
void plugin_init(plugin* p);
// [main] on activation; then memory size, attach and reset follow
void plugin_set_sample_rate(plugin* p, float fs);
// [main] bytes of the block the engine needs at the current sample rate
std::size_t plugin_memory_size(const plugin* p);
// [main] the caller's block, aligned for floats, kept alive while processing
void plugin_attach_memory(plugin* p, void* block);
// [main] oscillator to phase 0, delays onto their targets, ring cleared
void plugin_reset(plugin* p);
// [main, audio] a plain Rate (Hz) or Amount (semitones) value
void plugin_set_parameter(plugin* p, std::size_t index, float value);
// [audio] one block; only the first channel of each array is used, and
// inputs[0] and outputs[0] may be the same buffer
void plugin_process(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n);
