// Takes over the parameter values from the processor's saved state.
#include <cstdlib>

#include "controller/controller_instance.h"
#include "controller/controller_operations.h"
#include "state/state_blob.h"
#include "state/state_read.h"

Steinberg_tresult SMTG_STDCALL controllerSetComponentState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    void* buffer = nullptr;
    Steinberg_int64 length = 0;
    if (stateRead(state, &buffer, &length) != 0) return Steinberg_kResultFalse;

    // Bytes behind the blob are ignored; a shorter stream or a NaN changes nothing.
    bool accepted = length >= kStateBlobSize;
    float values[kParameterCount] = {};
    for (std::size_t k = 0; accepted && k < kParameterCount; ++k) {
        values[k] = stateBlobValue(static_cast<const unsigned char*>(buffer), k);
        accepted = values[k] == values[k];
    }
    if (accepted) {
        controllerInstance* c = controllerOf(self);
        for (std::size_t k = 0; k < kParameterCount; ++k)
            c->plainValues[k] = parameterAdjustPlain(parameterInData[k], static_cast<double>(values[k]));
    }
    std::free(buffer);
    return accepted ? Steinberg_kResultOk : Steinberg_kResultFalse;
}
