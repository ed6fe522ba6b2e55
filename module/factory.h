// The class factory: a static object with one table and no count.
#pragma once

#include "abi/vst3_abi.h"

struct factoryObject {
    const Steinberg_IPluginFactory3Vtbl* vtbl;  // [any] IPluginFactory3 and its bases
};

extern factoryObject factory;
extern const Steinberg_IPluginFactory3Vtbl factoryVtbl;
