// Parameter descriptions, normalized/plain mapping and the values the
// controller holds.
#include "controller/controller_instance.h"
#include "controller/controller_operations.h"

namespace {

// What the value operations answer for an id that is neither parameter's:
// they have no way to report the error.
constexpr double kUnknownIdValue = 0.0;

}  // namespace

Steinberg_int32 SMTG_STDCALL controllerGetParameterCount(void*)
{
    return static_cast<Steinberg_int32>(kParameterCount);
}

Steinberg_tresult SMTG_STDCALL controllerGetParameterInfo(void*, Steinberg_int32 paramIndex,
                                                          Steinberg_Vst_ParameterInfo* info)
{
    // Taken unsigned, so every negative index is refused too.
    const auto index = static_cast<Steinberg_uint32>(paramIndex);
    if (index >= kParameterCount) return Steinberg_kResultFalse;
    *info = parameterInfo[index];  // the whole record, all 128 units of each string
    return Steinberg_kResultOk;
}

Steinberg_Vst_ParamValue SMTG_STDCALL controllerNormalizedParamToPlain(void*, Steinberg_Vst_ParamID id,
                                                                       Steinberg_Vst_ParamValue valueNormalized)
{
    const parameterData* p = parameterDataOfId(id);
    return p == nullptr ? kUnknownIdValue : parameterToPlain(*p, valueNormalized);
}

Steinberg_Vst_ParamValue SMTG_STDCALL controllerPlainParamToNormalized(void*, Steinberg_Vst_ParamID id,
                                                                       Steinberg_Vst_ParamValue plainValue)
{
    const parameterData* p = parameterDataOfId(id);
    return p == nullptr ? kUnknownIdValue : parameterToNormalized(*p, plainValue);
}

Steinberg_Vst_ParamValue SMTG_STDCALL controllerGetParamNormalized(void* self, Steinberg_Vst_ParamID id)
{
    const std::size_t data = parameterDataIndexOfId(id);
    if (data == kParameterNotFound) return kUnknownIdValue;
    return parameterToNormalized(parameterInData[data], controllerOf(self)->plainValues[data]);
}

Steinberg_tresult SMTG_STDCALL controllerSetParamNormalized(void* self, Steinberg_Vst_ParamID id,
                                                            Steinberg_Vst_ParamValue value)
{
    const std::size_t data = parameterDataIndexOfId(id);
    if (data == kParameterNotFound) return Steinberg_kResultFalse;
    const parameterData& p = parameterInData[data];
    controllerOf(self)->plainValues[data] = parameterAdjustPlain(p, parameterToPlain(p, value));
    return Steinberg_kResultOk;
}
