// The two parameters: host-facing descriptions, mapping records and the pure
// operations between normalized (host) and plain (Hz, semitones) values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/vst3_abi.h"

// Mapping and rounding flags of a parameterData record.
// Intended: 3 is a mask of two bits, not a value: a record with bit 0 or bit 1
// set is two-state, the two bits defined alike; the rounding tests cover both.
inline constexpr std::uint32_t kParameterTwoState = 3;     // either bit: 0.0 or 1.0
inline constexpr std::uint32_t kParameterInteger = 4;      // round to whole numbers
inline constexpr std::uint32_t kParameterExponential = 8;  // exp/log mapping with mapFactor

struct parameterData {
    std::size_t index;  // info index, also the engine's parameter index
    double min;
    double max;
    double def;
    std::uint32_t flags;
    double mapFactor;  // ln(max / min) for exponential mapping, else 0
};

inline constexpr std::size_t kParameterCount = 2;
inline constexpr std::size_t kParameterNotFound = static_cast<std::size_t>(-1);

inline constexpr Steinberg_Vst_ParamID kRateParamId = 0x6840F1E0;
inline constexpr Steinberg_Vst_ParamID kAmountParamId = 0x38F50098;

extern const Steinberg_Vst_ParameterInfo parameterInfo[kParameterCount];
extern const parameterData parameterInData[kParameterCount];
inline constexpr std::size_t parameterInfoToDataIndex[kParameterCount] = {0, 1};

// Info index of the parameter with this id, or kParameterNotFound.
std::size_t parameterIndexOfId(Steinberg_Vst_ParamID id);

// Data index of a parameter id (id -> info index -> data index), or
// kParameterNotFound for an id that is no parameter's: the one lookup every
// caller goes through.
std::size_t parameterDataIndexOfId(Steinberg_Vst_ParamID id);

// The mapping record of a parameter id, or null for an id that is no
// parameter's.
const parameterData* parameterDataOfId(Steinberg_Vst_ParamID id);

double parameterToPlain(const parameterData& p, double normalized);
double parameterToNormalized(const parameterData& p, double plain);
double parameterAdjustPlain(const parameterData& p, double plain);
