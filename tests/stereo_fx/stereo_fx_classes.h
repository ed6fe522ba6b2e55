// The test module's two audio classes, a stereo delay and a stereo level,
// each with a controller class of its own, and the broken builds.
#pragma once

#include "abi/vst3_abi.h"

namespace stereofx {

struct Flavour {
    const char* name;
    const char* controllerName;
    const char* subCategories;
    QvTuid processorCid;
    QvTuid controllerCid;
    bool delays;  // the delay flavour outputs the delayed signal and has the Delay parameter
};

inline constexpr Flavour kDelayFlavour = {"QV Test Stereo Delay",
                                          "QV Test Stereo Delay Controller",
                                          "Fx|Delay",
                                          qvTuidFromText("6A1E2F30-4B5C-4D6E-8F70-81920A1B2C3D"),
                                          qvTuidFromText("6A1E2F30-4B5C-4D6E-8F70-81920A1B2C3E"),
                                          true};
inline constexpr Flavour kLevelFlavour = {"QV Test Stereo Level",
                                          "QV Test Stereo Level Controller",
                                          "Fx|Tools",
                                          qvTuidFromText("7B2F3041-5C6D-4E7F-9081-92A31B2C3D4E"),
                                          qvTuidFromText("7B2F3041-5C6D-4E7F-9081-92A31B2C3D4F"),
                                          false};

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
