// The audio processor component: one record, three interfaces, one count.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "abi/com.h"
#include "abi/vst3_abi.h"
#include "dsp/plugin.h"
#include "params/parameters.h"

// Channel slots per direction: one mono input bus, one mono output bus.
inline constexpr std::size_t kPluginChannelSlots = 1;

struct pluginInstance {
    const Steinberg_Vst_IComponentVtbl* vtblIComponent;            // [any] first interface: the record's address
    const Steinberg_Vst_IAudioProcessorVtbl* vtblIAudioProcessor;  // [any] second interface
    const Steinberg_Vst_IProcessContextRequirementsVtbl* vtblIProcessContextRequirements;  // [any] third
    Steinberg_uint32 refCount;             // [main] plain count shared by the three interfaces
    Steinberg_FUnknown* context;           // [main] host context from initialize; never called
    plugin engine;                         // [main] set up on initialize/setActive; [audio] runs
    float sampleRate;                      // [main] from setupProcessing; reaches the engine at setActive
    float processValues[kParameterCount];  // [audio] plain values as the audio thread last saw them
    float sharedValues[kParameterCount];   // [locked] plain values shared with getState/setState
    std::atomic<std::uint8_t> lock;        // [any] 0 free, 1 held; taken and freed by exchange
    std::uint8_t synced;                   // [locked] no state operation since the last locked pass
    std::uint8_t stateLoaded;              // [locked] setState stored values not yet taken over
    float* inputs[kPluginChannelSlots];    // [audio] input channel pointers of the current call
    float* outputs[kPluginChannelSlots];   // [audio] output channel pointers of the current call
    std::uint8_t active;                   // [main] set by setActive; [audio] read per call
    std::uint8_t inputActive;              // [main] the host activated the input bus
    std::uint8_t outputActive;             // [main] the host activated the output bus
    void* mem;                             // [main] the engine's delay block, owned here

    // queryInterface answers, in order of comparison: identifier -> slot.
    static constexpr qv::InterfaceRow interfaces[] = {
        {&Steinberg_FUnknown_iid, 0},
        {&Steinberg_IPluginBase_iid, 0},
        {&Steinberg_Vst_IComponent_iid, 0},
        {&Steinberg_Vst_IAudioProcessor_iid, 1},
        {&Steinberg_Vst_IProcessContextRequirements_iid, 2},
    };
};

static_assert(std::is_standard_layout_v<pluginInstance>);
static_assert(offsetof(pluginInstance, vtblIAudioProcessor) == 1 * sizeof(void*));
static_assert(offsetof(pluginInstance, vtblIProcessContextRequirements) == 2 * sizeof(void*));
static_assert(offsetof(pluginInstance, refCount) == 3 * sizeof(void*));
static_assert(sizeof(std::atomic<std::uint8_t>) == 1);  // the lock
static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(sizeof(pluginInstance::sharedValues) == 8, "the state blob is the image of sharedValues");

// The record behind an interface pointer of table slot `Slot`.
template <std::size_t Slot>
inline pluginInstance* pluginFrom(void* self)
{
    return qv::recordFromInterface<pluginInstance, Slot>(self);
}

// The common entries, except that the last release also gives back a delay
// block the host left behind by releasing without setActive(false) or
// terminate, so the block cannot leak with the record.
template <std::size_t Slot>
struct pluginEntries : qv::ComEntries<pluginInstance, Slot> {
    static Steinberg_uint32 SMTG_STDCALL release(void* self)
    {
        pluginInstance* p = pluginFrom<Slot>(self);
        if (p->refCount == 1) {
            std::free(p->mem);
            p->mem = nullptr;
        }
        return qv::ComEntries<pluginInstance, Slot>::release(self);
    }
};

using pluginIComponent = pluginEntries<0>;
using pluginIAudioProcessor = pluginEntries<1>;
using pluginIProcessContextRequirements = pluginEntries<2>;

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
