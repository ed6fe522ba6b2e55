// Lifecycle of the processor component: initialize, terminate, activation
// (where the engine gets its memory) and the IComponent slots it leaves out.
#include <cstdlib>
#include <cstring>

#include "params/identifiers.h"
#include "processor/processor_instance.h"
#include "processor/processor_operations.h"
#include "processor/state_lock.h"

namespace {

void freeBlock(pluginInstance* p)
{
    std::free(p->mem);
    p->mem = nullptr;
}

}  // namespace

Steinberg_tresult SMTG_STDCALL pluginInitialize(void* self, Steinberg_FUnknown* context)
{
    pluginInstance* p = pluginFrom<0>(self);
    if (p->context != nullptr) return Steinberg_kResultFalse;
    p->context = context;  // held without a reference, never called
    plugin_init(&p->engine);
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        const float v = static_cast<float>(parameterInData[i].def);
        p->processValues[i] = v;
        p->sharedValues[i] = v;
        plugin_set_parameter(&p->engine, parameterInData[i].index, v);
    }
    stateLockRelease(p->lock);
    p->synced = 1;
    p->stateLoaded = 0;
    p->active = 0;
    p->inputActive = 0;
    p->outputActive = 0;
    // A processor initialized again while active (a null context counts as
    // not initialized) gives its block back instead of orphaning it.
    freeBlock(p);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL pluginTerminate(void* self)
{
    pluginInstance* p = pluginFrom<0>(self);
    p->context = nullptr;
    // Inactive with the block gone: a process call after terminate gives
    // silence instead of running on freed memory.
    p->active = 0;
    freeBlock(p);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL pluginGetControllerClassId(void*, Steinberg_TUID classId)
{
    if (classId == nullptr) return Steinberg_kResultFalse;
    std::memcpy(classId, dataControllerCID.bytes, sizeof(dataControllerCID.bytes));
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL pluginSetIoMode(void*, Steinberg_Vst_IoMode) { return Steinberg_kNotImplemented; }

Steinberg_tresult SMTG_STDCALL pluginGetRoutingInfo(void*, Steinberg_Vst_RoutingInfo*, Steinberg_Vst_RoutingInfo*)
{
    return Steinberg_kNotImplemented;
}

Steinberg_tresult SMTG_STDCALL pluginSetActive(void* self, Steinberg_TBool state)
{
    pluginInstance* p = pluginFrom<0>(self);
    // Without a usable rate (none set up yet) the engine cannot be prepared;
    // the refusal changes nothing.
    if (state != 0 && !plugin_usable_sample_rate(p->sampleRate)) return Steinberg_kInvalidArgument;
    // Both ways: a repeated activation never holds two blocks.
    freeBlock(p);
    if (state == 0) {
        p->active = 0;
        return Steinberg_kResultOk;
    }
    // The engine is prepared even with a bus off; the process call then
    // gives silence.
    p->active = (p->inputActive != 0 && p->outputActive != 0) ? 1 : 0;
    plugin_set_sample_rate(&p->engine, p->sampleRate);
    const std::size_t size = plugin_memory_size(&p->engine);
    if (size != 0) {
        p->mem = std::malloc(size);
        if (p->mem == nullptr) {
            p->active = 0;
            return Steinberg_kOutOfMemory;
        }
        plugin_attach_memory(&p->engine, p->mem);
    }
    plugin_reset(&p->engine);
    return Steinberg_kResultOk;
}
