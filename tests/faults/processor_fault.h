// Test-only: a deliberately broken processor, linked into the module of a
// fault build. Installing a fault swaps the factory's table for one whose
// createInstance hands every new processor the given function tables, copies
// of the real ones with the broken slot replaced.
#pragma once

#include "abi/vst3_abi.h"

struct ProcessorFault {
    Steinberg_Vst_IComponentVtbl component;
    Steinberg_Vst_IAudioProcessorVtbl audio;
};

// The real tables, to copy and break.
ProcessorFault processorTables();

// Called once, from the fault's static initializer, before any host call.
void installProcessorFault(const ProcessorFault& fault);
