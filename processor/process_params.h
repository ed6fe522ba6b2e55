// The parameter pass: host automation into processValues and, when the state
// lock is free, into sharedValues and the engine. Runs on the audio thread,
// before the block's audio and, when the host sent changes, after it; it
// never waits. A pass with nothing from the host and nothing to catch up
// after a state operation leaves the lock alone.
#pragma once

#include <cstdint>

#include "abi/vst3_abi.h"

struct pluginInstance;

// first = 1: the point at offset 0 of each queue, before the block's audio.
// first = 0: the last point of each queue if it lies at offset 1 or more.
// Returns whether the host's list holds any queue. Without one a pass after
// the audio has nothing to apply, and the catching up after a state
// operation, its only other work, falls to the next call's first pass,
// before any audio that it could change.
bool processParams(pluginInstance* p, const Steinberg_Vst_ProcessData* data, std::uint8_t first);
