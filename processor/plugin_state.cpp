// State save and load: the 8-byte blob of the two plain values (Rate, then
// Amount, little-endian floats), exchanged with the audio thread through
// sharedValues under the state lock.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "processor/plugin_instance.h"
#include "processor/plugin_operations.h"
#include "processor/state_lock.h"
#include "processor/state_read.h"

namespace {

constexpr Steinberg_int64 kBlobSize = 8;
static_assert(kBlobSize == kParameterCount * sizeof(float));

void putFloat(unsigned char* at, float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(bits >> (8 * b));
}

float getFloat(const unsigned char* at)
{
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(at[b]) << (8 * b);
    return std::bit_cast<float>(bits);
}

}  // namespace

Steinberg_tresult SMTG_STDCALL pluginGetState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    pluginInstance* p = pluginFrom<0>(self);
    p->stateStream = state;
    auto* blob = static_cast<unsigned char*>(std::malloc(kBlobSize));
    if (blob == nullptr) return Steinberg_kResultFalse;

    stateLockSpin(p->lock);
    for (std::size_t i = 0; i < kParameterCount; ++i) putFloat(blob + 4 * i, p->sharedValues[i]);
    // The audio thread's next locked pass folds in what it recorded meanwhile.
    p->synced = 0;
    stateLockRelease(p->lock);

    Steinberg_int32 written = 0;  // a count the stream does not report counts as 0
    p->stateStream->lpVtbl->write(p->stateStream, blob, kBlobSize, &written);
    std::free(blob);
    return written == kBlobSize ? Steinberg_kResultOk : Steinberg_kResultFalse;
}

Steinberg_tresult SMTG_STDCALL pluginSetState(void* self, Steinberg_IBStream* state)
{
    if (state == nullptr) return Steinberg_kResultFalse;
    void* buffer = nullptr;
    Steinberg_int64 length = 0;
    if (stateRead(state, &buffer, &length) != 0) return Steinberg_kResultFalse;
    const auto* blob = static_cast<const unsigned char*>(buffer);
    // Every check comes before the lock: a refused blob changes nothing.
    if (length != kBlobSize || std::isnan(getFloat(blob)) || std::isnan(getFloat(blob + 4))) {
        std::free(buffer);
        return Steinberg_kResultFalse;
    }
    pluginInstance* p = pluginFrom<0>(self);
    stateLockSpin(p->lock);
    p->synced = 0;
    // Rounded and clamped like every stored value: infinities become the
    // range's ends.
#if !defined(QV_TEST_FAULT_DROP_STATE)  // test-only broken build: the loaded values are dropped
    for (std::size_t k = 0; k < kParameterCount; ++k)
        p->sharedValues[k] = static_cast<float>(parameterAdjustPlain(parameterInData[k], getFloat(blob + 4 * k)));
#endif
    p->stateLoaded = 1;
    stateLockRelease(p->lock);
    std::free(buffer);
    return Steinberg_kResultOk;
}
