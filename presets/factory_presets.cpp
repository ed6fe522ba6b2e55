#include "presets/factory_presets.h"

namespace qvpresets {

namespace {

constexpr FactoryPreset kPresets[] = {
    {"Subtle Shimmer", 1.4, 0.08},   // a chorus-like sheen for pads and clean guitar
    {"Breathing Pad", 1.2, 0.4},     // slow drift that keeps a sustained pad alive
    {"Worn Tape", 1.8, 0.2},         // the wow of an old cassette deck
    {"Vocal Vibrato", 5.5, 0.35},    // a singer's natural vibrato
    {"Surf Guitar", 6.5, 0.6},       // the wide, wet vibrato of a spring-reverb amp
    {"Nervous Flutter", 9.0, 0.15},  // fast and shallow, a trembling voice
    {"Seasick Warble", 2.4, 2.0},    // the whole range, slowly: pitch out of its depth
};

}  // namespace

std::span<const FactoryPreset> factoryPresets() { return kPresets; }

}  // namespace qvpresets
