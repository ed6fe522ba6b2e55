// The test plug-in's parameters: a continuous level, a bypass, a stepped
// delay, a list of shapes and a mod wheel that no state keeps, with the
// mapping between normalized and plain values and the value texts, shared by
// processor and controller.
#pragma once

#include <cstddef>

#include "abi/vst3_abi.h"
#include "tests/stereo_fx/stereo_fx_classes.h"

namespace stereofx {

enum ParameterIndex : std::size_t { kLevel, kBypass, kDelay, kShape, kModWheel, kParameterCount };
// The parameters the state holds: all but the mod wheel.
inline constexpr std::size_t kStateParameterCount = kModWheel;
// The mod wheel's MIDI controller.
inline constexpr Steinberg_Vst_CtrlNumber kModWheelController = 1;

struct ParameterRow {
    Steinberg_Vst_ParamID id;
    const char* title;
    const char* shortTitle;
    const char* units;
    Steinberg_int32 stepCount;  // 0: continuous
    double defaultNormalized;
    Steinberg_int32 flags;
};

const ParameterRow& parameterRow(std::size_t index);
// The index of a parameter id, or kParameterCount.
std::size_t parameterIndexOf(Steinberg_Vst_ParamID id);
// Whether a class has the parameter: the Delay only where it delays, the
// Mod Wheel only where it is mapped.
bool offered(const Flavour& flavour, std::size_t index);
// The index of a parameter id the class has, or kParameterCount.
std::size_t offeredIndexOf(const Flavour& flavour, Steinberg_Vst_ParamID id);

// Stepped values snap to their step: plain = min(steps, floor(n * (steps + 1))).
double toPlain(std::size_t index, double normalized);
double toNormalized(std::size_t index, double plain);

inline constexpr double kDelayStepMs = 50.0;
inline constexpr int kDelaySteps = 8;
inline constexpr double kMaxDelaySeconds = kDelayStepMs * kDelaySteps / 1000.0;

// The value text of a plain value, ASCII, at most 127 characters.
void valueText(std::size_t index, double plain, char* text, std::size_t size);
// Typed text read back as a plain value; false when it is not understood.
// The bypass reads numbers only, not its own "Off" and "On", as some
// controllers do.
bool parseText(std::size_t index, const char* text, double& plain);

}  // namespace stereofx
