/*
 * Lets the real factory build every object and steps in only for a processor it made successfully,
 * pointing that record's two table slots at one shared static fault.
 */
#include "tests/faults/processor_fault.h"

#include "module/factory.h"
#include "params/identifiers.h"
#include "processor/processor_instance.h"

namespace {

ProcessorFault gFault;
Steinberg_IPluginFactory3Vtbl gFactoryTable;

Steinberg_tresult SMTG_STDCALL createBroken(void* self, Steinberg_FIDString cid, Steinberg_FIDString iid, void** obj)
{
    const Steinberg_tresult result = factoryVtbl.createInstance(self, cid, iid, obj);
    if (result != Steinberg_kResultOk || !qvTuidEquals(cid, dataPluginCID)) return result;
    // The record lies at its FUnknown pointer, whichever interface was asked for.
    auto* unknown = static_cast<Steinberg_FUnknown*>(*obj);
    void* base = nullptr;
    unknown->lpVtbl->queryInterface(*obj, Steinberg_FUnknown_iid.bytes, &base);
    auto* p = static_cast<pluginInstance*>(base);
    p->vtblIComponent = &gFault.component;
    p->vtblIAudioProcessor = &gFault.audio;
    // Gives back the reference that queryInterface added, so the caller holds just the one from
    // createInstance.
    p->vtblIComponent->release(base);
    return result;
}

}  // namespace

ProcessorFault processorTables() { return {pluginVtblIComponent, pluginVtblIAudioProcessor}; }

void installProcessorFault(const ProcessorFault& fault)
{
    gFault = fault;
    // Patching a copy keeps factoryVtbl intact, so createBroken can call the real createInstance
    // through it without calling itself.
    gFactoryTable = factoryVtbl;
    gFactoryTable.createInstance = createBroken;
    factory.vtbl = &gFactoryTable;
}
