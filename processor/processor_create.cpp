/*
 * Builds a processor record: the requested interface is matched to a slot first, then the record
 * is allocated, its tables are set and the pointer for that slot is handed out.
 */
#include "processor/processor_create.h"

#include "processor/processor_instance.h"

Steinberg_tresult pluginCreateInstance(const char* iid, void** obj)
{
    const std::ptrdiff_t slot = qv::findInterface(pluginInstance::interfaces, iid);
    if (slot < 0) return Steinberg_kNoInterface;
    pluginInstance* p = qv::allocateRecord<pluginInstance>();
    if (p == nullptr) return Steinberg_kOutOfMemory;
    p->vtblIComponent = &pluginVtblIComponent;
    p->vtblIAudioProcessor = &pluginVtblIAudioProcessor;
    p->vtblIProcessContextRequirements = &pluginVtblIProcessContextRequirements;
    // This reference belongs to the caller.
    p->refCount = 1;
    // pluginInitialize takes a null context as not yet initialized.
    p->context = nullptr;
    *obj = qv::interfaceAt(p, static_cast<std::size_t>(slot));
    return Steinberg_kResultOk;
}
