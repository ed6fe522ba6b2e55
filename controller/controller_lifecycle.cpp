// Initialize and terminate, the component handler reference, the absent
// view and the absent state of the controller's own.
#include "controller/controller_instance.h"
#include "controller/controller_operations.h"

Steinberg_tresult SMTG_STDCALL controllerInitialize(void* self, Steinberg_FUnknown* context)
{
    controllerInstance* c = controllerOf(self);
    // A non-null context doubles as the mark of being initialized: a second call is refused before
    // it can reset the held values, until controllerTerminate clears the field.
    if (c->context != nullptr) return Steinberg_kResultFalse;
    c->context = context;  // held without a count, never called
    controllerSetDefaults(c);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL controllerTerminate(void* self)
{
    controllerInstance* c = controllerOf(self);
    c->context = nullptr;
    // Gives back the one reference taken in controllerSetComponentHandler; clearing the pointer
    // keeps a repeated terminate from releasing it twice.
    if (c->componentHandler != nullptr) {
        c->componentHandler->lpVtbl->release(c->componentHandler);
        c->componentHandler = nullptr;
    }
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL controllerSetState(void*, Steinberg_IBStream*) { return Steinberg_kNotImplemented; }
Steinberg_tresult SMTG_STDCALL controllerGetState(void*, Steinberg_IBStream*) { return Steinberg_kNotImplemented; }

Steinberg_tresult SMTG_STDCALL controllerSetComponentHandler(void* self, Steinberg_Vst_IComponentHandler* handler)
{
    controllerInstance* c = controllerOf(self);
    // Setting the held handler again must leave its count alone: the release below could drop the
    // last reference and destroy the object before addRef is called on it. A null handler just
    // drops the old one.
    if (handler == c->componentHandler) return Steinberg_kResultOk;
    if (c->componentHandler != nullptr) c->componentHandler->lpVtbl->release(c->componentHandler);
    c->componentHandler = handler;
    if (handler != nullptr) handler->lpVtbl->addRef(handler);
    return Steinberg_kResultOk;
}

Steinberg_IPlugView* SMTG_STDCALL controllerCreateView(void*, Steinberg_FIDString) { return nullptr; }
