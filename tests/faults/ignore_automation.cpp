// Test-only broken build: the process call ignores the host's automation, as
// if every call came without parameter changes.
#include "processor/processor_operations.h"
#include "tests/faults/processor_fault.h"

namespace {

Steinberg_tresult SMTG_STDCALL processWithoutAutomation(void* self, Steinberg_Vst_ProcessData* data)
{
    Steinberg_Vst_ProcessData withoutChanges = *data;
    withoutChanges.inputParameterChanges = nullptr;
    return pluginProcess(self, &withoutChanges);
}

[[maybe_unused]] const bool installed = [] {
    ProcessorFault fault = processorTables();
    fault.audio.process = processWithoutAutomation;
    installProcessorFault(fault);
    return true;
}();

}  // namespace
