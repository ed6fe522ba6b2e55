// The buses: count, description, activation and the fixed mono arrangement.
#include "processor/bus_info.h"
#include "processor/processor_instance.h"
#include "processor/processor_operations.h"

namespace {

// The direction is a plain number from the host, so a value that is neither of the two has to be
// caught here.
bool isInputOrOutput(Steinberg_Vst_BusDirection dir)
{
    return dir == Steinberg_Vst_kInput || dir == Steinberg_Vst_kOutput;
}

// The one audio bus of a direction: audio, input or output, index 0.
bool isAudioBus(Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir, Steinberg_int32 index)
{
    // Negative indexes fail as well as 1 and up.
    return type == Steinberg_Vst_kAudio && isInputOrOutput(dir) && index == 0;
}

}  // namespace

// An event bus query or an unknown direction counts 0 buses and is not reported as an error.
Steinberg_int32 SMTG_STDCALL pluginGetBusCount(void*, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir)
{
    return type == Steinberg_Vst_kAudio && isInputOrOutput(dir) ? 1 : 0;
}

Steinberg_tresult SMTG_STDCALL pluginGetBusInfo(void*, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir,
                                                Steinberg_int32 index, Steinberg_Vst_BusInfo* bus)
{
    // Returns before the write, so a refused query leaves *bus as it was.
    if (!isAudioBus(type, dir, index)) return Steinberg_kInvalidArgument;
    *bus = dir == Steinberg_Vst_kInput ? busInfoAudioInput : busInfoAudioOutput;  // the whole record
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL pluginActivateBus(void* self, Steinberg_Vst_MediaType type,
                                                 Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                 Steinberg_TBool state)
{
    if (!isAudioBus(type, dir, index)) return Steinberg_kInvalidArgument;
    // Slot 0, because activateBus is called through the IComponent interface.
    pluginInstance* p = pluginFrom<0>(self);
    // Takes effect at the next setActive(true).
    (dir == Steinberg_Vst_kInput ? p->inputActive : p->outputActive) = state;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL pluginSetBusArrangements(void*, Steinberg_Vst_SpeakerArrangement* inputs,
                                                        Steinberg_int32 numIns,
                                                        Steinberg_Vst_SpeakerArrangement* outputs,
                                                        Steinberg_int32 numOuts)
{
    // A negative count is a malformed call; a well-formed but unsupported layout gets kResultFalse
    // below.
    if (numIns < 0 || numOuts < 0) return Steinberg_kInvalidArgument;
    // The counts are tested first, so neither array is read unless it holds one entry. One input
    // and no output gives kResultFalse without touching inputs or outputs; mono in with stereo out
    // fails at the second comparison. Nothing is stored either way, as the arrangement is fixed.
    if (numIns == 1 && numOuts == 1 && inputs[0] == kPluginBusArrangement)
        return outputs[0] == kPluginBusArrangement ? Steinberg_kResultTrue : Steinberg_kResultFalse;
    return Steinberg_kResultFalse;
}

Steinberg_tresult SMTG_STDCALL pluginGetBusArrangement(void*, Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                       Steinberg_Vst_SpeakerArrangement* arr)
{
    // This call carries no media type, so isAudioBus cannot serve here; direction and index are
    // checked by the same rule.
    if (!isInputOrOutput(dir) || index != 0) return Steinberg_kInvalidArgument;
    *arr = kPluginBusArrangement;
    return Steinberg_kResultOk;
}
