// The processor's three function tables, slots in declaration order.
#include "processor/plugin_instance.h"

// constinit makes the build fail unless the table is a compile-time constant, so it is in place
// before any start-up code could create a record.
constinit const Steinberg_Vst_IComponentVtbl pluginVtblIComponent = {
    .queryInterface = pluginIComponentQueryInterface,
    .addRef = pluginIComponentAddRef,
    .release = pluginIComponentRelease,
};

// Entries of slot 1 only: those of another slot would step back from self by the wrong distance.
constinit const Steinberg_Vst_IAudioProcessorVtbl pluginVtblIAudioProcessor = {
    .queryInterface = pluginIAudioProcessorQueryInterface,
    .addRef = pluginIAudioProcessorAddRef,
    .release = pluginIAudioProcessorRelease,
};

constinit const Steinberg_Vst_IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements = {
    .queryInterface = pluginIProcessContextRequirementsQueryInterface,
    .addRef = pluginIProcessContextRequirementsAddRef,
    .release = pluginIProcessContextRequirementsRelease,
};
