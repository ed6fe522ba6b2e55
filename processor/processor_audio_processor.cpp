// Processing setup: sample size, sample rate, latency and tail, and the
// process context the processor asks for (none).
#include "processor/processor_instance.h"
#include "processor/processor_operations.h"

Steinberg_tresult SMTG_STDCALL pluginCanProcessSampleSize(void*, Steinberg_int32 symbolicSampleSize)
{
    return symbolicSampleSize == Steinberg_Vst_kSample32 ? Steinberg_kResultTrue : Steinberg_kNotImplemented;
}

Steinberg_uint32 SMTG_STDCALL pluginGetLatencySamples(void*) { return 0; }

Steinberg_tresult SMTG_STDCALL pluginSetupProcessing(void* self, Steinberg_Vst_ProcessSetup* setup)
{
    // Only the rate is kept; it reaches the engine at the next setActive(true).
    // One that is not finite and positive as a float would make every output
    // sample NaN: it is refused and the rate before it stays.
    const auto rate = static_cast<float>(setup->sampleRate);
    if (!plugin_usable_sample_rate(rate)) return Steinberg_kInvalidArgument;
    pluginFrom<1>(self)->sampleRate = rate;
    return Steinberg_kResultOk;
}

// The processing state is not recorded: only setActive decides.
Steinberg_tresult SMTG_STDCALL pluginSetProcessing(void*, Steinberg_TBool) { return Steinberg_kNotImplemented; }

Steinberg_uint32 SMTG_STDCALL pluginGetTailSamples(void*) { return Steinberg_Vst_kNoTail; }

Steinberg_uint32 SMTG_STDCALL pluginGetProcessContextRequirements(void*) { return 0; }
