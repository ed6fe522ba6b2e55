// The process call: a block of audio between two parameter passes, both on
// every call, active or not, with denormals flushed for the whole call.
#include <cstring>

#include "dsp/fp_mode_guard.h"
#include "processor/processor_instance.h"
#include "processor/processor_operations.h"
#include "processor/process_params.h"

namespace {

// Channel pointers of the host's buses, bus by bus, into the processor's
// slots. Channels beyond the slots are not stored: the arrangement is one
// mono bus per direction. Slots are cleared first, so a slot that no bus
// fills this call is null, never a pointer from an earlier call. The walk
// ends once every slot is filled.
void gather(float* (&slots)[kPluginChannelSlots], const Steinberg_Vst_AudioBusBuffers* buses, Steinberg_int32 count)
{
    for (float*& slot : slots) slot = nullptr;
    std::size_t next = 0;
    for (Steinberg_int32 i = 0; i < count && next < kPluginChannelSlots; ++i) {
        const Steinberg_Vst_AudioBusBuffers& bus = buses[i];
        for (Steinberg_int32 j = 0; j < bus.numChannels && next < kPluginChannelSlots; ++j, ++next)
            slots[next] = bus.channelBuffers32[j];
    }
}

void silenceOutputs(const Steinberg_Vst_ProcessData* data, std::size_t samples)
{
    if (samples == 0) return;  // an empty block touches no buffer, however the host left them
    for (Steinberg_int32 i = 0; i < data->numOutputs; ++i) {
        const Steinberg_Vst_AudioBusBuffers& bus = data->outputs[i];
        for (Steinberg_int32 j = 0; j < bus.numChannels; ++j)
            std::memset(bus.channelBuffers32[j], 0, samples * sizeof(float));
    }
}

}  // namespace

Steinberg_tresult SMTG_STDCALL pluginProcess(void* self, Steinberg_Vst_ProcessData* data)
{
    pluginInstance* p = pluginFrom<1>(self);
    const FpModeGuard flushDenormals;
    processParams(p, data, ParamPass::beforeAudio);
    // A negative count is an empty block, not a huge one.
    const std::size_t samples = data->numSamples > 0 ? static_cast<std::size_t>(data->numSamples) : 0;
    bool ran = false;
    if (p->active) {
        gather(p->inputs, data->inputs, data->numInputs);
        gather(p->outputs, data->outputs, data->numOutputs);
        // The engine reads input slot 0 and writes output slot 0: both must
        // hold a channel of this call.
        if (p->inputs[0] != nullptr && p->outputs[0] != nullptr) {
            plugin_process(&p->engine, p->inputs, p->outputs, samples);
            ran = true;
        }
    }
    if (!ran) silenceOutputs(data, samples);
    processParams(p, data, ParamPass::afterAudio);
    return Steinberg_kResultOk;
}
