// The controller's own operations, one per slot of its two function tables
// behind queryInterface, addRef and release. `self` is the interface pointer
// the host called through. All run on the host's user-interface thread.
#pragma once

#include "abi/vst3_abi.h"

// Lifecycle, handler, view and the controller's (absent) own state.
Steinberg_tresult SMTG_STDCALL controllerInitialize(void* self, Steinberg_FUnknown* context);
Steinberg_tresult SMTG_STDCALL controllerTerminate(void* self);
Steinberg_tresult SMTG_STDCALL controllerSetState(void* self, Steinberg_IBStream* state);
Steinberg_tresult SMTG_STDCALL controllerGetState(void* self, Steinberg_IBStream* state);
Steinberg_tresult SMTG_STDCALL controllerSetComponentHandler(void* self, Steinberg_Vst_IComponentHandler* handler);
Steinberg_IPlugView* SMTG_STDCALL controllerCreateView(void* self, Steinberg_FIDString name);

// The processor's state blob, handed over by the host.
Steinberg_tresult SMTG_STDCALL controllerSetComponentState(void* self, Steinberg_IBStream* state);

// Parameter descriptions, mapping and the held values.
Steinberg_int32 SMTG_STDCALL controllerGetParameterCount(void* self);
Steinberg_tresult SMTG_STDCALL controllerGetParameterInfo(void* self, Steinberg_int32 paramIndex,
                                                          Steinberg_Vst_ParameterInfo* info);
Steinberg_Vst_ParamValue SMTG_STDCALL controllerNormalizedParamToPlain(void* self, Steinberg_Vst_ParamID id,
                                                                       Steinberg_Vst_ParamValue valueNormalized);
Steinberg_Vst_ParamValue SMTG_STDCALL controllerPlainParamToNormalized(void* self, Steinberg_Vst_ParamID id,
                                                                       Steinberg_Vst_ParamValue plainValue);
Steinberg_Vst_ParamValue SMTG_STDCALL controllerGetParamNormalized(void* self, Steinberg_Vst_ParamID id);
Steinberg_tresult SMTG_STDCALL controllerSetParamNormalized(void* self, Steinberg_Vst_ParamID id,
                                                            Steinberg_Vst_ParamValue value);

// Values as text and back.
Steinberg_tresult SMTG_STDCALL controllerGetParamStringByValue(void* self, Steinberg_Vst_ParamID id,
                                                               Steinberg_Vst_ParamValue valueNormalized,
                                                               Steinberg_Vst_TChar* string);
Steinberg_tresult SMTG_STDCALL controllerGetParamValueByString(void* self, Steinberg_Vst_ParamID id,
                                                               Steinberg_Vst_TChar* string,
                                                               Steinberg_Vst_ParamValue* valueNormalized);

// IMidiMapping: no controller is mapped.
Steinberg_tresult SMTG_STDCALL controllerGetMidiControllerAssignment(void* self, Steinberg_int32 busIndex,
                                                                     Steinberg_int16 channel,
                                                                     Steinberg_Vst_CtrlNumber midiControllerNumber,
                                                                     Steinberg_Vst_ParamID* id);
