// IMidiMapping: no MIDI controller is assigned to any parameter.
#include "controller/controller_operations.h"

Steinberg_tresult SMTG_STDCALL controllerGetMidiControllerAssignment(void*, Steinberg_int32, Steinberg_int16,
                                                                     Steinberg_Vst_CtrlNumber, Steinberg_Vst_ParamID*)
{
    return Steinberg_kInvalidArgument;  // the id is left as the host gave it
}
