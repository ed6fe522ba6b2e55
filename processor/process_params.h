// The parameter pass: host automation into processValues and, when the state
// lock is free, into sharedValues and the engine. Runs on the audio thread
// twice per process call, before the block's audio and after it; it only
// tries the lock and never waits.
#pragma once

#include <cstdint>

#include "abi/vst3_abi.h"

struct pluginInstance;

// Which pass of the process call: the host's "first" flag, 1 before the audio.
enum class ParamPass : std::uint8_t {
    afterAudio = 0,   // the last point of each queue if it lies at offset 1 or more
    beforeAudio = 1,  // the point at offset 0 of each queue
};

// Tries the lock, reconciles after a state operation, then asks the host's
// change list for its queues (order told in process_params.cpp).
void processParams(pluginInstance* p, const Steinberg_Vst_ProcessData* data, ParamPass first);
