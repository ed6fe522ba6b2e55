// Creation of the audio processor component, called by the factory.
#pragma once

#include "abi/vst3_abi.h"

// Hands out the interface `iid` asks for on a new record with one reference;
// kNoInterface (obj untouched, nothing allocated) for an interface not offered.
Steinberg_tresult pluginCreateInstance(const char* iid, void** obj);
