// The audio processor component: one record, three interfaces, one count.
#pragma once

#include <cstddef>
#include <type_traits>

#include "abi/com.h"
#include "abi/vst3_abi.h"

// The host's interface pointers are the addresses of the three leading table pointers. Slot
// numbers in the interfaces list count these from the top, so they stay first and in this order,
// with new fields behind the count.
struct pluginInstance {
    const Steinberg_Vst_IComponentVtbl* vtblIComponent;        // [host] first interface: the record's address
    const Steinberg_Vst_IAudioProcessorVtbl* vtblIAudioProcessor;  // [host] second interface
    const Steinberg_Vst_IProcessContextRequirementsVtbl* vtblIProcessContextRequirements;  // [host] third
    Steinberg_uint32 refCount;     // [main thread] plain count shared by the three interfaces
    // Null before initialize and again after terminate; pluginInitialize refuses a record where it
    // is already set.
    Steinberg_FUnknown* context;   // [main thread] host context from initialize; never called

    // queryInterface answers, in order of comparison: identifier -> slot.
    static constexpr qv::InterfaceRow interfaces[] = {
        {&Steinberg_FUnknown_iid, 0},
        {&Steinberg_IPluginBase_iid, 0},
        {&Steinberg_Vst_IComponent_iid, 0},
        {&Steinberg_Vst_IAudioProcessor_iid, 1},
        {&Steinberg_Vst_IProcessContextRequirements_iid, 2},
    };
};

// Standard layout guarantees that the record's address is also that of its first member, slot 0.
static_assert(std::is_standard_layout_v<pluginInstance>);
// With 8-byte pointers slot 1 lies at byte 8, slot 2 at byte 16 and the count at byte 24; a field
// slipped in between would stop the build here.
static_assert(offsetof(pluginInstance, vtblIAudioProcessor) == 1 * sizeof(void*));
static_assert(offsetof(pluginInstance, vtblIProcessContextRequirements) == 2 * sizeof(void*));
static_assert(offsetof(pluginInstance, refCount) == 3 * sizeof(void*));

using pluginIComponent = qv::ComEntries<pluginInstance, 0>;
using pluginIAudioProcessor = qv::ComEntries<pluginInstance, 1>;
using pluginIProcessContextRequirements = qv::ComEntries<pluginInstance, 2>;

// Each interface gets its own entries because self arrives as the address of its own slot: an
// entry for slot 2 has to step back two pointers to reach the record and the shared count.
inline constexpr auto pluginIComponentQueryInterface = &pluginIComponent::queryInterface;
inline constexpr auto pluginIComponentAddRef = &pluginIComponent::addRef;
inline constexpr auto pluginIComponentRelease = &pluginIComponent::release;
inline constexpr auto pluginIAudioProcessorQueryInterface = &pluginIAudioProcessor::queryInterface;
inline constexpr auto pluginIAudioProcessorAddRef = &pluginIAudioProcessor::addRef;
inline constexpr auto pluginIAudioProcessorRelease = &pluginIAudioProcessor::release;
inline constexpr auto pluginIProcessContextRequirementsQueryInterface =
    &pluginIProcessContextRequirements::queryInterface;
inline constexpr auto pluginIProcessContextRequirementsAddRef = &pluginIProcessContextRequirements::addRef;
inline constexpr auto pluginIProcessContextRequirementsRelease = &pluginIProcessContextRequirements::release;

extern const Steinberg_Vst_IComponentVtbl pluginVtblIComponent;
extern const Steinberg_Vst_IAudioProcessorVtbl pluginVtblIAudioProcessor;
extern const Steinberg_Vst_IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements;
