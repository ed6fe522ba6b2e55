// The factory presets: one table, written to .vstpreset files by the build
// and listed in the README.
#pragma once

#include <span>

namespace qvpresets {

struct FactoryPreset {
    const char* name;  // also the file name, without .vstpreset
    double rate;       // Hz, 1 to 10
    double amount;     // semitones, 0 to 2
};

// From the gentlest to the strongest swing.
std::span<const FactoryPreset> factoryPresets();

}  // namespace qvpresets
