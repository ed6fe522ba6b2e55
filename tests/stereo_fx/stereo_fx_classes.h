// The test module's audio classes, a stereo delay, a stereo level and the
// shapes other plug-ins have, each with a controller class of its own, and
// the broken builds.
#pragma once

#include "abi/vst3_abi.h"

namespace stereofx {

// What sets a class apart; the plain delay and level have none of the
// shapes below, each of the other classes one, as plug-ins built on other
// frameworks have them.
struct Flavour {
    const char* name;
    const char* controllerName;
    const char* subCategories;
    QvTuid processorCid;
    QvTuid controllerCid;
    bool delays = false;             // outputs the delayed signal and has the Delay parameter
    bool plainIsNormalized = false;  // the controller's plain values are the normalized ones, as for a base parameter
    bool dryLeft = false;            // the first output channel is the input unchanged, the others the effect
    bool instrument = false;         // an event input and no audio input: silent without notes
    double fixedDelaySeconds = 0;    // more delay on top of the Delay parameter, with a reported tail of 0
    bool midiMapped = false;         // a Mod Wheel parameter on MIDI controller 1, kept in no state
    bool dither = false;             // random noise on the output, seeded afresh by every instance
};

inline constexpr Flavour kDelayFlavour = {.name = "QV Test Stereo Delay",
                                          .controllerName = "QV Test Stereo Delay Controller",
                                          .subCategories = "Fx|Delay",
                                          .processorCid = qvTuidFromText("6A1E2F30-4B5C-4D6E-8F70-81920A1B2C3D"),
                                          .controllerCid = qvTuidFromText("6A1E2F30-4B5C-4D6E-8F70-81920A1B2C3E"),
                                          .delays = true};
inline constexpr Flavour kLevelFlavour = {.name = "QV Test Stereo Level",
                                          .controllerName = "QV Test Stereo Level Controller",
                                          .subCategories = "Fx|Tools",
                                          .processorCid = qvTuidFromText("7B2F3041-5C6D-4E7F-9081-92A31B2C3D4E"),
                                          .controllerCid = qvTuidFromText("7B2F3041-5C6D-4E7F-9081-92A31B2C3D4F")};
inline constexpr Flavour kPlainNormalizedFlavour = {
    .name = "QV Test Plain Normalized",
    .controllerName = "QV Test Plain Normalized Controller",
    .subCategories = "Fx|Delay",
    .processorCid = qvTuidFromText("8C304152-6D7E-4F80-A192-A3B42C3D4E50"),
    .controllerCid = qvTuidFromText("8C304152-6D7E-4F80-A192-A3B42C3D4E51"),
    .delays = true,
    .plainIsNormalized = true};
inline constexpr Flavour kDryWetFlavour = {.name = "QV Test Dry Left Wet Right",
                                           .controllerName = "QV Test Dry Left Wet Right Controller",
                                           .subCategories = "Fx|Delay",
                                           .processorCid = qvTuidFromText("9D415263-7E8F-4091-B2A3-B4C53D4E5F60"),
                                           .controllerCid = qvTuidFromText("9D415263-7E8F-4091-B2A3-B4C53D4E5F61"),
                                           .delays = true,
                                           .dryLeft = true};
inline constexpr Flavour kInstrumentFlavour = {.name = "QV Test Instrument",
                                               .controllerName = "QV Test Instrument Controller",
                                               .subCategories = "Instrument|Synth",
                                               .processorCid = qvTuidFromText("AE526374-8F90-41A2-C3B4-C5D64E5F6070"),
                                               .controllerCid = qvTuidFromText("AE526374-8F90-41A2-C3B4-C5D64E5F6071"),
                                               .instrument = true};
inline constexpr Flavour kLongDelayFlavour = {.name = "QV Test Long Delay",
                                              .controllerName = "QV Test Long Delay Controller",
                                              .subCategories = "Fx|Delay",
                                              .processorCid = qvTuidFromText("BF637485-90A1-42B3-D4C5-D6E75F607180"),
                                              .controllerCid = qvTuidFromText("BF637485-90A1-42B3-D4C5-D6E75F607181"),
                                              .delays = true,
                                              .fixedDelaySeconds = 2.5};
inline constexpr Flavour kMidiMappedFlavour = {.name = "QV Test MIDI Mapped",
                                               .controllerName = "QV Test MIDI Mapped Controller",
                                               .subCategories = "Fx|Tools",
                                               .processorCid = qvTuidFromText("C0748596-A1B2-43C4-E5D6-E7F860718290"),
                                               .controllerCid = qvTuidFromText("C0748596-A1B2-43C4-E5D6-E7F860718291"),
                                               .midiMapped = true};
inline constexpr Flavour kDitherFlavour = {.name = "QV Test Dither",
                                           .controllerName = "QV Test Dither Controller",
                                           .subCategories = "Fx|Tools",
                                           .processorCid = qvTuidFromText("D18596A7-B2C3-44D5-F6E7-F8097182A3B0"),
                                           .controllerCid = qvTuidFromText("D18596A7-B2C3-44D5-F6E7-F8097182A3B1"),
                                           .dither = true};

// Every class, in the factory's order.
inline constexpr const Flavour* kFlavours[] = {&kDelayFlavour,      &kLevelFlavour,      &kPlainNormalizedFlavour,
                                               &kDryWetFlavour,     &kInstrumentFlavour, &kLongDelayFlavour,
                                               &kMidiMappedFlavour, &kDitherFlavour};

// Broken builds for the checks to catch (QV_TEST_PLUGIN_FAULT).
inline constexpr bool kFaultStateNeverApplied =
#if defined(QV_STEREO_FAULT_STATE_NEVER_APPLIED)
    true;
#else
    false;
#endif
inline constexpr bool kFaultStateTakenUpLate =  // a process call later than it should
#if defined(QV_STEREO_FAULT_STATE_TAKEN_UP_LATE)
    true;
#else
    false;
#endif
inline constexpr bool kFaultArrangementNotTaken =
#if defined(QV_STEREO_FAULT_ARRANGEMENT_NOT_TAKEN)
    true;
#else
    false;
#endif
inline constexpr bool kFaultNanOutput =
#if defined(QV_STEREO_FAULT_NAN_OUTPUT)
    true;
#else
    false;
#endif
inline constexpr bool kFaultLinesLeaked =  // the delay lines are dropped, never freed
#if defined(QV_STEREO_FAULT_LINES_LEAKED)
    true;
#else
    false;
#endif

// Objects of the module; null when the heap is exhausted.
void* createProcessor(const Flavour& flavour);
void* createController(const Flavour& flavour);

}  // namespace stereofx
