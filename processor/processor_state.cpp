// State save and load: the 8-byte blob of the two plain values (Rate, then
// Amount, little-endian floats), exchanged with the audio thread through
// sharedValues under the state lock.
#include <cmath>
#include <cstdlib>

#include "processor/processor_instance.h"
#include "processor/processor_operations.h"
#include "processor/state_lock.h"
#include "state/state_blob.h"
#include "state/state_read.h"

Steinberg_tresult SMTG_STDCALL pluginGetState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    pluginInstance* p = pluginFrom<0>(self);
    p->stateStream = state;
    auto* blob = static_cast<unsigned char*>(std::malloc(kStateBlobSize));
    if (blob == nullptr) return Steinberg_kResultFalse;

    stateLockSpin(p->lock);
    for (std::size_t i = 0; i < kParameterCount; ++i) stateBlobPut(blob, i, p->sharedValues[i]);
    // The audio thread's next locked pass folds in what it recorded meanwhile.
    p->synced.store(0, std::memory_order_relaxed);  // ordered by the lock
    stateLockRelease(p->lock);

    Steinberg_int32 written = 0;  // a count the stream does not report counts as 0
    p->stateStream->lpVtbl->write(p->stateStream, blob, kStateBlobSize, &written);
    std::free(blob);
    return written == kStateBlobSize ? Steinberg_kResultOk : Steinberg_kResultFalse;
}

Steinberg_tresult SMTG_STDCALL pluginSetState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    void* buffer = nullptr;
    Steinberg_int64 length = 0;
    if (stateRead(state, &buffer, &length) != 0) return Steinberg_kResultFalse;
    const auto* blob = static_cast<const unsigned char*>(buffer);
    // Every check comes before the lock: a refused blob changes nothing.
    if (length != kStateBlobSize || std::isnan(stateBlobValue(blob, 0)) || std::isnan(stateBlobValue(blob, 1))) {
        std::free(buffer);
        return Steinberg_kResultFalse;
    }
    pluginInstance* p = pluginFrom<0>(self);
    stateLockSpin(p->lock);
    p->synced.store(0, std::memory_order_relaxed);  // ordered by the lock
    // Rounded and clamped like every stored value: infinities become the
    // range's ends.
#if !defined(QV_TEST_FAULT_DROP_STATE)  // test-only broken build: the loaded values are dropped
    for (std::size_t k = 0; k < kParameterCount; ++k)
        p->sharedValues[k] = static_cast<float>(parameterAdjustPlain(parameterInData[k], stateBlobValue(blob, k)));
#endif
    p->stateLoaded = 1;
    stateLockRelease(p->lock);
    std::free(buffer);
    return Steinberg_kResultOk;
}
