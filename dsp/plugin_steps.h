// The engine's block as the module operations define it, one call per step.
// plugin_process runs a faster loop that must give the same bits; this is
// its fallback for blocks the fast loop does not cover, and its reference.
#pragma once

#include <cstddef>

#include "dsp/plugin.h"

// Both control-rate updates, then the samples.
void plugin_process_by_steps(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n);
