// The engine's block loop is built twice on x86-64: for the baseline
// instruction set and with AVX2 (no FMA: every product is rounded before it
// is added, as in the baseline copy). plugin_process runs the copy chosen
// once, when the module is loaded; tests and benchmarks call each directly.
#pragma once

#include <cstddef>

#include "dsp/plugin.h"

using plugin_process_fn = void (*)(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n);

void plugin_process_baseline(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n);

#if defined(QV_ENGINE_AVX2_COPY)
void plugin_process_avx2(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n);
// Whether this processor and its operating system run AVX2 code.
bool plugin_cpu_runs_avx2();
#endif

// The copy plugin_process runs.
plugin_process_fn plugin_process_chosen();
