// The controller's two function tables, slots in declaration order.
#include "controller/controller_instance.h"
#include "controller/controller_operations.h"

// The record's first field points here, so self is the record's own address, as controllerOf
// expects. The host calls by slot position, which makes the order part of the binary interface.
// With constinit the table is filled before any dynamic initialization runs.
constinit const Steinberg_Vst_IEditControllerVtbl controllerVtblIEditController = {
    .queryInterface = controllerIEditControllerQueryInterface,
    .addRef = controllerIEditControllerAddRef,
    .release = controllerIEditControllerRelease,
    .initialize = controllerInitialize,
    .terminate = controllerTerminate,
    .setComponentState = controllerSetComponentState,
    .setState = controllerSetState,
    .getState = controllerGetState,
    .getParameterCount = controllerGetParameterCount,
    .getParameterInfo = controllerGetParameterInfo,
    .getParamStringByValue = controllerGetParamStringByValue,
    .getParamValueByString = controllerGetParamValueByString,
    .normalizedParamToPlain = controllerNormalizedParamToPlain,
    .plainParamToNormalized = controllerPlainParamToNormalized,
    .getParamNormalized = controllerGetParamNormalized,
    .setParamNormalized = controllerSetParamNormalized,
    .setComponentHandler = controllerSetComponentHandler,
    .createView = controllerCreateView,
};

// Reached through the record's second field, so self lies one pointer past the record's start. The
// first three entries therefore come from slot 1, and controllerOf, built for slot 0, must not be
// given this self.
constinit const Steinberg_Vst_IMidiMappingVtbl controllerVtblIMidiMapping = {
    .queryInterface = controllerIMidiMappingQueryInterface,
    .addRef = controllerIMidiMappingAddRef,
    .release = controllerIMidiMappingRelease,
    .getMidiControllerAssignment = controllerGetMidiControllerAssignment,
};
