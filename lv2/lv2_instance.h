// One LV2 instance: the engine, its delay block and the ports the host
// connected.
#pragma once

#include <cstdint>

#include "dsp/plugin.h"
#include "params/parameters.h"

struct lv2Instance {
    plugin engine;                           // [main] set up in instantiate, [audio] run
    void* mem;                               // [main] the engine's block, from instantiate to cleanup
    const float* input;                      // [any] connect_port
    float* output;                           // [any] connect_port
    const float* controls[kParameterCount];  // [any] connect_port, by data index; read in run
    float told[kParameterCount];             // [audio] by data index: the value the engine was last told
    std::uint8_t active;                     // [main] between activate and deactivate
};
