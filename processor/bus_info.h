// The processor's two buses as the host sees them: one mono audio input and
// one mono audio output, both main buses, active by default.
#pragma once

#include "abi/vst3_abi.h"

inline constexpr Steinberg_Vst_BusInfo busInfoAudioInput = {
    .mediaType = Steinberg_Vst_kAudio,
    .direction = Steinberg_Vst_kInput,
    .channelCount = 1,
    .name = u"Input",  // zero-filled to 128 code units
    .busType = Steinberg_Vst_kMain,
    .flags = Steinberg_Vst_kDefaultActive,
};

inline constexpr Steinberg_Vst_BusInfo busInfoAudioOutput = {
    .mediaType = Steinberg_Vst_kAudio,
    .direction = Steinberg_Vst_kOutput,
    .channelCount = 1,
    .name = u"Output",
    .busType = Steinberg_Vst_kMain,
    .flags = Steinberg_Vst_kDefaultActive,
};

// Both buses carry this arrangement, and no other is accepted.
inline constexpr Steinberg_Vst_SpeakerArrangement kPluginBusArrangement = Steinberg_Vst_kSpeakerM;
