// Test-only broken build: setState accepts what it accepts today and marks a
// load as pending, but the values it read are dropped: the ones held before
// stay.
#include "processor/processor_instance.h"
#include "processor/processor_operations.h"
#include "processor/state_lock.h"
#include "tests/faults/processor_fault.h"

namespace {

void copyShared(pluginInstance* p, float (&from)[kParameterCount], float (&to)[kParameterCount])
{
    stateLockSpin(p->lock);
    for (std::size_t i = 0; i < kParameterCount; ++i) to[i] = from[i];
    stateLockRelease(p->lock);
}

Steinberg_tresult SMTG_STDCALL setStateDroppingValues(void* self, Steinberg_IBStream* state)
{
    pluginInstance* p = pluginFrom<0>(self);
    float kept[kParameterCount];
    copyShared(p, p->sharedValues, kept);
    const Steinberg_tresult result = pluginSetState(self, state);
    if (result == Steinberg_kResultOk) copyShared(p, kept, p->sharedValues);
    return result;
}

[[maybe_unused]] const bool installed = [] {
    ProcessorFault fault = processorTables();
    fault.component.setState = setStateDroppingValues;
    installProcessorFault(fault);
    return true;
}();

}  // namespace
