// The controller's two function tables, slots in declaration order.
#include "controller/controller_instance.h"

constinit const Steinberg_Vst_IEditControllerVtbl controllerVtblIEditController = {
    .queryInterface = controllerIEditControllerQueryInterface,
    .addRef = controllerIEditControllerAddRef,
    .release = controllerIEditControllerRelease,
};

constinit const Steinberg_Vst_IMidiMappingVtbl controllerVtblIMidiMapping = {
    .queryInterface = controllerIMidiMappingQueryInterface,
    .addRef = controllerIMidiMappingAddRef,
    .release = controllerIMidiMappingRelease,
};
