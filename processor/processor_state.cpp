// State save and load: the 8-byte blob of the two plain values (Rate, then
// Amount, little-endian floats), exchanged with the audio thread through
// sharedValues under the state lock.
#include <cstdlib>

#include "processor/processor_instance.h"
#include "processor/processor_operations.h"
#include "processor/state_lock.h"
#include "state/state_blob.h"
#include "state/state_read.h"

Steinberg_tresult SMTG_STDCALL pluginGetState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    // The stream stays in this call: saves on two threads at once each write
    // only their own.
    pluginInstance* p = pluginFrom<0>(self);
    auto* blob = static_cast<unsigned char*>(std::malloc(kStateBlobSize));
    if (blob == nullptr) return Steinberg_kResultFalse;

    stateLockSpin(p->lock);
    for (std::size_t i = 0; i < kParameterCount; ++i) stateBlobPut(blob, i, p->sharedValues[i]);
    // The audio thread's next locked pass folds in what it recorded meanwhile.
    p->synced = 0;
    stateLockRelease(p->lock);

    Steinberg_int32 written = 0;  // a count the stream does not report counts as 0
    state->lpVtbl->write(state, blob, kStateBlobSize, &written);
    std::free(blob);
    return written == kStateBlobSize ? Steinberg_kResultOk : Steinberg_kResultFalse;
}

Steinberg_tresult SMTG_STDCALL pluginSetState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    // Every check comes before the lock: a refused blob changes nothing.
    StateBlobValues blob;
    if (!stateReadBlob(state, StateLength::exact, &blob)) return Steinberg_kResultFalse;

    pluginInstance* p = pluginFrom<0>(self);
    stateLockSpin(p->lock);
    p->synced = 0;
    // Rounded and clamped like every stored value: infinities become the
    // range's ends.
    for (std::size_t k = 0; k < kParameterCount; ++k)
        p->sharedValues[k] = static_cast<float>(parameterAdjustPlain(parameterInData[k], blob.values[k]));
    p->stateLoaded = 1;
    stateLockRelease(p->lock);
    return Steinberg_kResultOk;
}
