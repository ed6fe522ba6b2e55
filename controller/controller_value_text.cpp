// Parameter values shown as text and typed text read back.
#include "controller/controller_instance.h"
#include "controller/controller_operations.h"
#include "params/value_text.h"

Steinberg_tresult SMTG_STDCALL controllerGetParamStringByValue(void*, Steinberg_Vst_ParamID id,
                                                               Steinberg_Vst_ParamValue valueNormalized,
                                                               Steinberg_Vst_TChar* string)
{
    const parameterData* p = parameterDataOfId(id);
    if (p == nullptr) return Steinberg_kResultFalse;
    valueTextFromPlain(parameterToPlain(*p, valueNormalized), string);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL controllerGetParamValueByString(void*, Steinberg_Vst_ParamID id,
                                                               Steinberg_Vst_TChar* string,
                                                               Steinberg_Vst_ParamValue* valueNormalized)
{
    const parameterData* p = parameterDataOfId(id);
    if (p == nullptr) return Steinberg_kResultFalse;
    double plain = 0.0;
    plainFromValueText(string, &plain);
    // A Rate text of 0 or below has no logarithm and reads as the bottom of
    // the range, normalized 0.0 (see parameterToNormalized).
    *valueNormalized = parameterToNormalized(*p, plain);
    return Steinberg_kResultOk;
}
