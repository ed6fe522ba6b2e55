#include "controller/controller_create.h"

#include "controller/controller_instance.h"

Steinberg_tresult controllerCreateInstance(const char* iid, void** obj)
{
    if (qv::findInterface(controllerInstance::creatable, iid) < 0) return Steinberg_kNoInterface;
    controllerInstance* c = qv::allocateRecord<controllerInstance>();
    if (c == nullptr) return Steinberg_kOutOfMemory;
    c->vtblIEditController = &controllerVtblIEditController;
    c->vtblIMidiMapping = &controllerVtblIMidiMapping;
    c->refCount = 1;
    c->context = nullptr;
    c->componentHandler = nullptr;
    // Defaults until initialize sets them again, so the value operations
    // never answer from unset values.
    controllerSetDefaults(c);
    *obj = c;
    return Steinberg_kResultOk;
}
