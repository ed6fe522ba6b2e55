// Takes over the parameter values from the processor's saved state.
#include "controller/controller_instance.h"
#include "controller/controller_operations.h"
#include "state/state_read.h"

Steinberg_tresult SMTG_STDCALL controllerSetComponentState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    // Bytes behind the blob are neither read nor used; a shorter stream or a
    // NaN changes nothing.
    StateBlobValues blob;
    if (!stateReadBlob(state, StateLength::atLeast, &blob)) return Steinberg_kResultFalse;
    controllerInstance* c = controllerOf(self);
    for (std::size_t k = 0; k < kParameterCount; ++k)
        c->plainValues[k] = parameterAdjustPlain(parameterInData[k], static_cast<double>(blob.values[k]));
    return Steinberg_kResultOk;
}
