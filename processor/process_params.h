// The parameter pass: host automation into processValues and, when the state
// lock is free, into sharedValues and the engine. Runs on the audio thread,
// twice per process call, and never waits.
#pragma once

#include <cstdint>

#include "abi/vst3_abi.h"

struct pluginInstance;

// first = 1: the point at offset 0 of each queue, before the block's audio.
// first = 0: the last point of each queue if it lies at offset 1 or more.
void processParams(pluginInstance* p, const Steinberg_Vst_ProcessData* data, std::uint8_t first);
