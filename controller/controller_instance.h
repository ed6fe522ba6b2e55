// The edit controller: one record, two interfaces, one count.
#pragma once

#include <cstddef>
#include <type_traits>

#include "abi/com.h"
#include "abi/vst3_abi.h"
#include "params/parameters.h"

struct controllerInstance {
    const Steinberg_Vst_IEditControllerVtbl* vtblIEditController;  // [main] first interface: the record
    const Steinberg_Vst_IMidiMappingVtbl* vtblIMidiMapping;        // [main] second interface
    Steinberg_uint32 refCount;                                     // [main] shared by both interfaces
    Steinberg_FUnknown* context;                                   // [main] host context from initialize; never called
    double plainValues[kParameterCount];                // [main] Rate (Hz), Amount (semitones), by data index
    Steinberg_Vst_IComponentHandler* componentHandler;  // [main] held with one reference, or null

    // queryInterface answers, in order of comparison: identifier -> slot.
    static constexpr qv::InterfaceRow interfaces[] = {
        {&Steinberg_FUnknown_iid, 0},
        {&Steinberg_IPluginBase_iid, 0},
        {&Steinberg_Vst_IEditController_iid, 0},
        {&Steinberg_Vst_IMidiMapping_iid, 1},
    };
    // Interfaces the factory hands out at creation: IMidiMapping is not one.
    static constexpr qv::InterfaceRow creatable[] = {
        {&Steinberg_FUnknown_iid, 0},
        {&Steinberg_IPluginBase_iid, 0},
        {&Steinberg_Vst_IEditController_iid, 0},
    };
};

static_assert(std::is_standard_layout_v<controllerInstance>);
static_assert(offsetof(controllerInstance, vtblIMidiMapping) == 1 * sizeof(void*));
static_assert(offsetof(controllerInstance, refCount) == 2 * sizeof(void*));

using controllerIEditController = qv::ComEntries<controllerInstance, 0>;
using controllerIMidiMapping = qv::ComEntries<controllerInstance, 1>;

inline constexpr auto controllerIEditControllerQueryInterface = &controllerIEditController::queryInterface;
inline constexpr auto controllerIEditControllerAddRef = &controllerIEditController::addRef;
inline constexpr auto controllerIEditControllerRelease = &controllerIEditController::release;
inline constexpr auto controllerIMidiMappingQueryInterface = &controllerIMidiMapping::queryInterface;
inline constexpr auto controllerIMidiMappingAddRef = &controllerIMidiMapping::addRef;
inline constexpr auto controllerIMidiMappingRelease = &controllerIMidiMapping::release;

// The record behind the IEditController pointer (the record's own address).
inline controllerInstance* controllerOf(void* editController)
{
    return qv::recordFromInterface<controllerInstance, 0>(editController);
}

// Every parameter at its plain default, in data order.
inline void controllerSetDefaults(controllerInstance* c)
{
    for (std::size_t i = 0; i < kParameterCount; ++i) c->plainValues[i] = parameterInData[i].def;
}

extern const Steinberg_Vst_IEditControllerVtbl controllerVtblIEditController;
extern const Steinberg_Vst_IMidiMappingVtbl controllerVtblIMidiMapping;
