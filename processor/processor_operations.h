// The processor's host-facing operations, as its function tables hold them.
// `self` is the interface pointer the call came through.
#pragma once

#include "abi/vst3_abi.h"

// IComponent (with IPluginBase): lifecycle, in processor_component.cpp.
Steinberg_tresult SMTG_STDCALL pluginInitialize(void* self, Steinberg_FUnknown* context);
// The state tests call this before the last release, which must then return 0.
Steinberg_tresult SMTG_STDCALL pluginTerminate(void* self);
// classId is an array parameter, so it arrives as a pointer: the id is written into the caller's
// own storage.
Steinberg_tresult SMTG_STDCALL pluginGetControllerClassId(void* self, Steinberg_TUID classId);
// Sits in the IComponent table, so self is that interface's pointer, not the audio processor's.
Steinberg_tresult SMTG_STDCALL pluginSetIoMode(void* self, Steinberg_Vst_IoMode mode);
// Both structs belong to the caller; the result code tells whether outInfo was answered.
Steinberg_tresult SMTG_STDCALL pluginGetRoutingInfo(void* self, Steinberg_Vst_RoutingInfo* inInfo,
                                                    Steinberg_Vst_RoutingInfo* outInfo);
// pluginProcess runs the engine only while the instance is active. Otherwise it still takes the
// parameter changes but fills the outputs with zeros.
Steinberg_tresult SMTG_STDCALL pluginSetActive(void* self, Steinberg_TBool state);

// IComponent and IAudioProcessor: buses and arrangements, in processor_buses.cpp.
Steinberg_int32 SMTG_STDCALL pluginGetBusCount(void* self, Steinberg_Vst_MediaType type,
                                               Steinberg_Vst_BusDirection dir);
// A bus is named by media type, direction and index together; the answer goes into the caller's
// *bus.
Steinberg_tresult SMTG_STDCALL pluginGetBusInfo(void* self, Steinberg_Vst_MediaType type,
                                                Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                Steinberg_Vst_BusInfo* bus);
// pluginProcess does not look at bus activation: it asks for an active instance and a non-null
// first channel in each direction.
Steinberg_tresult SMTG_STDCALL pluginActivateBus(void* self, Steinberg_Vst_MediaType type,
                                                 Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                 Steinberg_TBool state);
// numIns and numOuts are the lengths of the two arrays, one arrangement per bus.
Steinberg_tresult SMTG_STDCALL pluginSetBusArrangements(void* self, Steinberg_Vst_SpeakerArrangement* inputs,
                                                        Steinberg_int32 numIns,
                                                        Steinberg_Vst_SpeakerArrangement* outputs,
                                                        Steinberg_int32 numOuts);
// Takes no media type, unlike the other bus calls: speaker arrangements exist for audio buses
// only.
Steinberg_tresult SMTG_STDCALL pluginGetBusArrangement(void* self, Steinberg_Vst_BusDirection dir,
                                                       Steinberg_int32 index, Steinberg_Vst_SpeakerArrangement* arr);

// IComponent: state, in processor_state.cpp.
Steinberg_tresult SMTG_STDCALL pluginSetState(void* self, Steinberg_IBStream* state);
// Copies both values under the state lock but writes them to the stream after releasing it, so a
// slow stream never holds up the audio thread. A null stream, a failed allocation or a count other
// than 8 bytes gives kResultFalse.
Steinberg_tresult SMTG_STDCALL pluginGetState(void* self, Steinberg_IBStream* state);

// IAudioProcessor: processing setup, in processor_audio_processor.cpp.
Steinberg_tresult SMTG_STDCALL pluginCanProcessSampleSize(void* self, Steinberg_int32 symbolicSampleSize);
// Returns a number of samples, not a result code.
Steinberg_uint32 SMTG_STDCALL pluginGetLatencySamples(void* self);
// pluginProcess reaches its channels through channelBuffers32, so its blocks are 32-bit float.
Steinberg_tresult SMTG_STDCALL pluginSetupProcessing(void* self, Steinberg_Vst_ProcessSetup* setup);
// Not what gates the engine: pluginProcess tests the active flag alone.
Steinberg_tresult SMTG_STDCALL pluginSetProcessing(void* self, Steinberg_TBool state);
// A sample count like the latency, not a result code.
Steinberg_uint32 SMTG_STDCALL pluginGetTailSamples(void* self);

// IAudioProcessor: the process call, in processor_process_call.cpp.
Steinberg_tresult SMTG_STDCALL pluginProcess(void* self, Steinberg_Vst_ProcessData* data);

// IProcessContextRequirements, in processor_audio_processor.cpp.
Steinberg_uint32 SMTG_STDCALL pluginGetProcessContextRequirements(void* self);
