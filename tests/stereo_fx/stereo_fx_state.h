// The test plug-in's settings and their state blob: four little-endian
// fields (level float, bypass, delay step, shape int32). Older versions
// wrote only the first two or three; those states still load, with the
// missing fields at their defaults.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/vst3_abi.h"

namespace stereofx {

struct Settings {
    float level = 100.0f;  // percent
    std::int32_t bypass = 0;
    std::int32_t delayStep = 5;
    std::int32_t shape = 0;
};

inline constexpr std::size_t kStateBytes = 16;

void encodeState(const Settings& s, unsigned char (&bytes)[kStateBytes]);
// Reads the whole stream: 8, 12 or 16 bytes of valid fields; false else.
bool readState(Steinberg_IBStream* stream, Settings& s);
bool writeState(Steinberg_IBStream* stream, const Settings& s);

// Settings <-> the parameters' plain values.
double settingPlain(const Settings& s, std::size_t index);
void setSettingPlain(Settings& s, std::size_t index, double plain);

}  // namespace stereofx
