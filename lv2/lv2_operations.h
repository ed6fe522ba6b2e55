// The operations of the plug-in's LV2 descriptor, in the order a host calls them.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

// [main] null for a sample rate the engine cannot run at or when memory runs out
LV2_Handle lv2Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                          const LV2_Feature* const* features);
// [any, never during run] a port's buffer
void lv2ConnectPort(LV2_Handle instance, std::uint32_t port, void* data);
// [main] the engine reset: phase 0, delay line cleared
void lv2Activate(LV2_Handle instance);
// [audio] one block with the control values of this call
void lv2Run(LV2_Handle instance, std::uint32_t sampleCount);
// [main]
void lv2Deactivate(LV2_Handle instance);
// [main] the block and the record given back
void lv2Cleanup(LV2_Handle instance);
// [any] no extension data
const void* lv2ExtensionData(const char* uri);
