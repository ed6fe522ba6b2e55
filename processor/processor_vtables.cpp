// The processor's three function tables, slots in declaration order.
#include "processor/processor_instance.h"
#include "processor/processor_operations.h"

// The host calls by position, so the order is the binary interface: the three FUnknown slots, two
// from IPluginBase, then IComponent's own nine. A slot left out here would still compile and be
// null.
constinit const Steinberg_Vst_IComponentVtbl pluginVtblIComponent = {
    .queryInterface = pluginIComponentQueryInterface,
    .addRef = pluginIComponentAddRef,
    .release = pluginIComponentRelease,
    .initialize = pluginInitialize,
    .terminate = pluginTerminate,
    .getControllerClassId = pluginGetControllerClassId,
    .setIoMode = pluginSetIoMode,
    .getBusCount = pluginGetBusCount,
    .getBusInfo = pluginGetBusInfo,
    .getRoutingInfo = pluginGetRoutingInfo,
    .activateBus = pluginActivateBus,
    .setActive = pluginSetActive,
    .setState = pluginSetState,
    .getState = pluginGetState,
};

// Has its own queryInterface, addRef and release because self differs per interface: pluginProcess
// finds the instance with pluginFrom<1>, while the state calls of the first table use
// pluginFrom<0>. An operation placed in the wrong table would compute a wrong instance address.
constinit const Steinberg_Vst_IAudioProcessorVtbl pluginVtblIAudioProcessor = {
    .queryInterface = pluginIAudioProcessorQueryInterface,
    .addRef = pluginIAudioProcessorAddRef,
    .release = pluginIAudioProcessorRelease,
    .setBusArrangements = pluginSetBusArrangements,
    .getBusArrangement = pluginGetBusArrangement,
    .canProcessSampleSize = pluginCanProcessSampleSize,
    .getLatencySamples = pluginGetLatencySamples,
    .setupProcessing = pluginSetupProcessing,
    .setProcessing = pluginSetProcessing,
    .process = pluginProcess,
    .getTailSamples = pluginGetTailSamples,
};

// constinit makes the compiler reject a table that needs code to run at load time, so a host can
// never meet a half-filled one.
constinit const Steinberg_Vst_IProcessContextRequirementsVtbl pluginVtblIProcessContextRequirements = {
    .queryInterface = pluginIProcessContextRequirementsQueryInterface,
    .addRef = pluginIProcessContextRequirementsAddRef,
    .release = pluginIProcessContextRequirementsRelease,
    .getProcessContextRequirements = pluginGetProcessContextRequirements,
};
