// The test plug-in's processor: stereo (or mono, when the host arranges it)
// in and out (an instrument: an event input and audio out), a delay line per
// channel, a state that the audio thread takes up at its next process call,
// and a lock the audio thread only tries.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "abi/com.h"
#include "tests/stereo_fx/stereo_fx_classes.h"
#include "tests/stereo_fx/stereo_fx_parameters.h"
#include "tests/stereo_fx/stereo_fx_state.h"

namespace stereofx {

namespace {

// Also the number of delay lines allocated, whatever the arrangement.
constexpr int kMaxChannels = 2;

// One record behind two interface pointers, slot 0 for the component and slot 1 for the audio
// side. A loaded state travels from setState to pending, is copied by process into current, and
// goes from there to shared, where getState finds it. Only process touches current, so the audio
// loop can read it without the lock.
struct Processor {
    const Steinberg_Vst_IComponentVtbl* component;
    const Steinberg_Vst_IAudioProcessorVtbl* audio;
    Steinberg_uint32 refCount;
    const Flavour* flavour;
    bool initialized;
    bool active;
    double sampleRate;
    int channels;  // of both buses: 2, or 1 when arranged mono
    // Back to back in one block: channel c starts at c * lineLength. Null while inactive.
    float* lines;  // kMaxChannels delay lines of lineLength samples
    std::int32_t lineLength;
    // One position for all channels, in samples from a line's start.
    std::int32_t writeAt;
    Settings current;     // [audio]
    float wheel;          // [audio] the mod wheel, which no state keeps
    std::uint32_t noise;  // [audio] the dither's generator
    Settings shared;      // [locked] what getState saves
    Settings pending;     // [locked] loaded, not yet taken up
    bool hasPending;      // [locked]
    bool pendingSeen;     // [locked] the late build has let one call pass
    // True while held. State calls wait for it; process tries once and goes on without it.
    std::atomic<bool> lock;

    static constexpr qv::InterfaceRow interfaces[] = {
        {&Steinberg_FUnknown_iid, 0},
        {&Steinberg_IPluginBase_iid, 0},
        {&Steinberg_Vst_IComponent_iid, 0},
        {&Steinberg_Vst_IAudioProcessor_iid, 1},
    };
};

// Slot must match the table the method is listed in: 0 for kComponentVtbl, 1 for kAudioVtbl. The
// wrong one would give a shifted record address.
template <std::size_t Slot>
Processor* from(void* self)
{
    return qv::recordFromInterface<Processor, Slot>(self);
}

// For the state calls only, as it may give up the processor; process must not wait like this. The
// acquire pairs with the release in unlock, so the holder sees what the previous one wrote.
void lockWaiting(Processor* p)
{
    while (p->lock.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
}
void unlock(Processor* p) { p->lock.store(false, std::memory_order_release); }

// Clearing the pointer lets setActive and terminate call this in any order and repeatedly, since
// free accepts null.
void freeLines(Processor* p)
{
    if (!kFaultLinesLeaked) std::free(p->lines);
    p->lines = nullptr;
}

Steinberg_tresult SMTG_STDCALL initialize(void* self, Steinberg_FUnknown*)
{
    Processor* p = from<0>(self);
    // A second initialize without a terminate in between is refused.
    if (p->initialized) return Steinberg_kResultFalse;
    p->initialized = true;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL terminate(void* self)
{
    Processor* p = from<0>(self);
    // Covers a host that terminates without deactivating first.
    freeLines(p);
    p->active = false;
    p->initialized = false;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL getControllerClassId(void* self, Steinberg_TUID cid)
{
    // Lets the host find the controller that belongs to this processor; the factory lists the same
    // id.
    std::memcpy(cid, from<0>(self)->flavour->controllerCid.bytes, 16);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL setIoMode(void*, Steinberg_Vst_IoMode) { return Steinberg_kNotImplemented; }

// One audio bus each way; an instrument has an event input in place of the audio one.
bool hasBus(const Processor* p, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir, Steinberg_int32 index)
{
    if (index != 0) return false;
    // An instrument's input side has only the event bus, so asking it for an audio input finds
    // nothing. The output side is audio for every class.
    const bool instrumentInput = p->flavour->instrument && dir == Steinberg_Vst_kInput;
    return type == (instrumentInput ? Steinberg_Vst_kEvent : Steinberg_Vst_kAudio);
}

Steinberg_int32 SMTG_STDCALL getBusCount(void* self, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir)
{
    return hasBus(from<0>(self), type, dir, 0) ? 1 : 0;
}

Steinberg_tresult SMTG_STDCALL getBusInfo(void* self, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir,
                                          Steinberg_int32 index, Steinberg_Vst_BusInfo* bus)
{
    const Processor* p = from<0>(self);
    if (!hasBus(p, type, dir, index) || bus == nullptr) return Steinberg_kInvalidArgument;
    bus->mediaType = type;
    bus->direction = dir;
    // The event bus has 16 channels of notes, which the speaker arrangement does not affect.
    bus->channelCount = type == Steinberg_Vst_kEvent ? 16 : p->channels;
    const char* name = type == Steinberg_Vst_kEvent  ? "Notes"
                       : dir == Steinberg_Vst_kInput ? "Stereo In"
                                                     : "Stereo Out";
    int i = 0;
    for (; name[i]; ++i) bus->name[i] = static_cast<char16_t>(name[i]);
    bus->name[i] = 0;
    bus->busType = Steinberg_Vst_kMain;
    bus->flags = Steinberg_Vst_kDefaultActive;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL getRoutingInfo(void*, Steinberg_Vst_RoutingInfo*, Steinberg_Vst_RoutingInfo*)
{
    return Steinberg_kNotImplemented;
}

Steinberg_tresult SMTG_STDCALL activateBus(void* self, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir,
                                           Steinberg_int32 index, Steinberg_TBool)
{
    // Activation is accepted but not remembered: process goes by the buffers it is handed.
    return hasBus(from<0>(self), type, dir, index) ? Steinberg_kResultOk : Steinberg_kInvalidArgument;
}

Steinberg_tresult SMTG_STDCALL setActive(void* self, Steinberg_TBool state)
{
    Processor* p = from<0>(self);
    // Activating again also starts here, so the lines are always rebuilt for the present sample
    // rate and earlier sound is gone.
    freeLines(p);
    p->active = false;
    if (!state) return Steinberg_kResultOk;
    // The extra sample makes the longest delay fit. At 44100 Hz, 0.4 s is 17640 samples and the
    // line has 17641; with 17640 the read position would wrap onto the sample just written and
    // give no delay at all.
    p->lineLength = static_cast<std::int32_t>((kMaxDelaySeconds + p->flavour->fixedDelaySeconds) * p->sampleRate) + 1;
    // Zeroed, so the delay begins with silence. If this fails, active is still false and process
    // does without lines.
    p->lines = static_cast<float*>(std::calloc(static_cast<std::size_t>(p->lineLength) * kMaxChannels, sizeof(float)));
    if (p->lines == nullptr) return Steinberg_kOutOfMemory;
    p->writeAt = 0;
    p->active = true;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL setState(void* self, Steinberg_IBStream* stream)
{
    Processor* p = from<0>(self);
    Settings read;
    // The stream is read before the lock is taken, so the lock is held only for a short copy,
    // however slow the host's stream. A bad state leaves pending untouched.
    if (!readState(stream, read)) return Steinberg_kResultFalse;
    lockWaiting(p);
    // A second state before the next process call replaces the first; the last one wins.
    p->pending = read;
    p->hasPending = true;
    p->pendingSeen = false;
    unlock(p);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL getState(void* self, Steinberg_IBStream* stream)
{
    Processor* p = from<0>(self);
    lockWaiting(p);
    // Copied under the lock and written out after it, again to keep the host's stream outside. The
    // copy is what the last process call that got the lock left there.
    const Settings saved = p->shared;
    unlock(p);
    return writeState(stream, saved) ? Steinberg_kResultOk : Steinberg_kResultFalse;
}

// Mono or stereo, the same on both sides; fewer buses than there are leave
// the rest as they were, as common base classes do.
Steinberg_tresult SMTG_STDCALL setBusArrangements(void* self, Steinberg_Vst_SpeakerArrangement* inputs,
                                                  Steinberg_int32 numIns, Steinberg_Vst_SpeakerArrangement* outputs,
                                                  Steinberg_int32 numOuts)
{
    Processor* p = from<1>(self);
    // An instrument's only input is an event bus, which has no speaker arrangement.
    const Steinberg_int32 maxIns = p->flavour->instrument ? 0 : 1;
    if (numIns < 0 || numIns > maxIns || numOuts < 0 || numOuts > 1) return Steinberg_kResultFalse;
    // Nothing was asked for, so there is nothing to change, and both pointers may be null.
    if (numIns == 0 && numOuts == 0) return Steinberg_kResultTrue;
    const Steinberg_Vst_SpeakerArrangement a = numOuts ? outputs[0] : inputs[0];
    // Both buses share one channel count, so mono in with stereo out is refused and the present
    // count stays.
    if (numIns && numOuts && inputs[0] != outputs[0]) return Steinberg_kResultFalse;
    if (a != Steinberg_Vst_kStereo && a != Steinberg_Vst_kSpeakerM) return Steinberg_kResultFalse;
    if (!kFaultArrangementNotTaken) p->channels = a == Steinberg_Vst_kStereo ? 2 : 1;
    return Steinberg_kResultTrue;
}

Steinberg_tresult SMTG_STDCALL getBusArrangement(void* self, Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                 Steinberg_Vst_SpeakerArrangement* arrangement)
{
    if (!hasBus(from<1>(self), Steinberg_Vst_kAudio, dir, index) || arrangement == nullptr)
        return Steinberg_kInvalidArgument;
    *arrangement = from<1>(self)->channels == 2 ? Steinberg_Vst_kStereo : Steinberg_Vst_kSpeakerM;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL canProcessSampleSize(void*, Steinberg_int32 size)
{
    // process reads and writes only the 32-bit buffers, so 64-bit must be refused here and in
    // setupProcessing.
    return size == Steinberg_Vst_kSample32 ? Steinberg_kResultTrue : Steinberg_kResultFalse;
}

Steinberg_uint32 SMTG_STDCALL getLatencySamples(void*) { return 0; }

Steinberg_tresult SMTG_STDCALL setupProcessing(void* self, Steinberg_Vst_ProcessSetup* setup)
{
    // The negated comparison also refuses a NaN rate.
    if (setup == nullptr || setup->symbolicSampleSize != Steinberg_Vst_kSample32 || !(setup->sampleRate > 0))
        return Steinberg_kResultFalse;
    // Must come while inactive, as VST3 requires: setActive sizes the lines from this rate, and
    // process computes its delay from it but wraps within that size.
    from<1>(self)->sampleRate = setup->sampleRate;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL setProcessing(void*, Steinberg_TBool) { return Steinberg_kResultOk; }

// The last point of each queue, taken at the block's start.
void takeChanges(Processor* p, Steinberg_Vst_IParameterChanges* changes)
{
    if (changes == nullptr) return;
    const Steinberg_int32 count = changes->lpVtbl->getParameterCount(changes);
    for (Steinberg_int32 i = 0; i < count; ++i) {
        Steinberg_Vst_IParamValueQueue* q = changes->lpVtbl->getParameterData(changes, i);
        if (q == nullptr) continue;
        // Queues for parameters the class lacks give kParameterCount and are passed over, such as
        // id 102 on a class without a Delay.
        const std::size_t index = offeredIndexOf(*p->flavour, q->lpVtbl->getParameterId(q));
        const Steinberg_int32 points = q->lpVtbl->getPointCount(q);
        Steinberg_int32 offset = 0;
        double value = 0;
        // The order matters: getPoint is asked for points - 1 only once points is known to be
        // positive.
        if (index == kParameterCount || points <= 0 ||
            q->lpVtbl->getPoint(q, points - 1, &offset, &value) != Steinberg_kResultOk)
            continue;
        // Kept outside Settings, so it cannot reach a saved state.
        if (index == kModWheel)
            p->wheel = static_cast<float>(toPlain(index, value));
        else
            setSettingPlain(p->current, index, toPlain(index, value));
    }
}

// Uniform in +-1e-4, a new value on every call.
float ditherStep(std::uint32_t& state)
{
    // A linear congruential step that wraps at 32 bits. The upper 24 bits, which a float holds
    // exactly, are scaled to 0 up to but not including 1, then centred: 8388608 gives 0.5 and so
    // 0.
    state = state * 1664525u + 1013904223u;
    return (static_cast<float>(state >> 8) * (1.0f / 16777216.0f) - 0.5f) * 2e-4f;
}

float shaped(std::int32_t shape, float x)
{
    // In this broken build silence turns into NaN, since 0.5 / 0 is infinite and 0 times infinity
    // is NaN, while 0.2 still gives 0.5.
    if (kFaultNanOutput && shape == 2) return x * (0.5f / (x < 0 ? -x : x));
    // Bends smoothly and stays below 1 in size: an input of 1 gives 0.5, an input of 3 gives 0.75.
    if (shape == 1) return x / (1.0f + (x < 0 ? -x : x));
    if (shape == 2) return std::clamp(x, -0.5f, 0.5f);
    return x;
}

Steinberg_tresult SMTG_STDCALL process(void* self, Steinberg_Vst_ProcessData* data)
{
    Processor* p = from<1>(self);
    if (data == nullptr) return Steinberg_kInvalidArgument;
    // One try only, so the audio thread cannot be held up by a state call. When it fails, this
    // block plays with the old settings and a waiting state is taken up by a later call.
    const bool locked = !p->lock.exchange(true, std::memory_order_acquire);
    if (locked && p->hasPending && kFaultStateTakenUpLate && !p->pendingSeen) {
        p->pendingSeen = true;
    } else if (locked && p->hasPending && !kFaultStateNeverApplied) {
        // The settings are replaced as a whole, so no block runs on a mixture of two states.
        p->current = p->pending;
        p->hasPending = false;
    }
    // After the state, so a parameter change in the same block wins over the loaded value. It runs
    // without the lock too, as it writes only audio-thread fields.
    takeChanges(p, data->inputParameterChanges);
    if (locked) {
        // After the changes, so getState sees them. If the lock was missed, shared catches up at
        // the next call that gets it.
        p->shared = p->current;
        unlock(p);
    }
    // Hosts may call with no samples just to deliver parameters, so this return must stay below
    // the state and parameter steps.
    if (data->numSamples <= 0 || data->numOutputs < 1 || data->outputs == nullptr) return Steinberg_kResultOk;
    Steinberg_Vst_AudioBusBuffers& out = data->outputs[0];
    const Steinberg_Vst_AudioBusBuffers* in = data->numInputs > 0 ? data->inputs : nullptr;
    const Settings& s = p->current;
    // The wheel takes away up to half: Level 150 with the wheel at 0.5 gives 1.5 * 0.75 = 1.125.
    // Where no wheel is mapped it stays at 0 and changes nothing.
    const float gain = s.level / 100.0f * (1.0f - 0.5f * p->wheel);
    const double delaySeconds = s.delayStep * kDelayStepMs / 1000.0 + p->flavour->fixedDelaySeconds;
    // Step 5 is 0.25 s, or 11025 samples at 44100 Hz. It must stay below lineLength.
    const std::int32_t delay = static_cast<std::int32_t>(delaySeconds * p->sampleRate);
    const std::int32_t length = p->lineLength;
    std::int32_t writeAt = p->writeAt;
    for (Steinberg_int32 c = 0; c < out.numChannels; ++c) {
        float* y = out.channelBuffers32[c];
        // An output channel with no matching input gets silence, as does an instrument.
        const float* x = in && c < in->numChannels ? in->channelBuffers32[c] : nullptr;
        // Channels beyond the two lines, and all channels while inactive, go undelayed.
        float* line = p->active && c < kMaxChannels ? p->lines + static_cast<std::size_t>(c) * length : nullptr;
        // Every channel starts at the same position and advances equally; p->writeAt changes only
        // after the last one, or the second channel would run a block ahead.
        std::int32_t at = p->writeAt;
        for (Steinberg_int32 i = 0; i < data->numSamples; ++i) {
            const float dry = x ? x[i] : 0.0f;
            float wet = dry;
            if (line != nullptr) {
                // Written before the read, so a delay of 0 gives back this very sample. It is
                // written in bypass too, so the line holds recent sound when bypass ends.
                line[at] = dry;
                // Adding length keeps the left side of % from going negative: position 3 with
                // delay 5 in a line of 10 reads 8.
                if (p->flavour->delays) wet = line[(at - delay + length) % length];
                at = (at + 1) % length;
            }
            // Bypass and the dry left channel skip gain, shape and dither as well as the delay.
            if (s.bypass || (c == 0 && p->flavour->dryLeft))
                y[i] = dry;
            else
                y[i] = shaped(s.shape, wet) * gain + (p->flavour->dither ? ditherStep(p->noise) : 0.0f);
        }
        writeAt = at;
    }
    p->writeAt = writeAt;
    return Steinberg_kResultOk;
}

Steinberg_uint32 SMTG_STDCALL getTailSamples(void* self)
{
    Processor* p = from<1>(self);
    // The fixed delay is left out, as plug-ins that forget their tail do.
    const bool reported = p->flavour->delays && p->flavour->fixedDelaySeconds == 0;
    // The longest delay the parameter allows, not the one set: 0.4 s, or 17640 samples at 44100
    // Hz.
    return reported ? static_cast<Steinberg_uint32>(kMaxDelaySeconds * p->sampleRate) : 0;
}

using ComponentEntries = qv::ComEntries<Processor, 0>;
using AudioEntries = qv::ComEntries<Processor, 1>;

// Entered through slot 0, so the methods listed here must use from<0>.
constinit const Steinberg_Vst_IComponentVtbl kComponentVtbl = {
    .queryInterface = ComponentEntries::queryInterface,
    .addRef = ComponentEntries::addRef,
    .release = ComponentEntries::release,
    .initialize = initialize,
    .terminate = terminate,
    .getControllerClassId = getControllerClassId,
    .setIoMode = setIoMode,
    .getBusCount = getBusCount,
    .getBusInfo = getBusInfo,
    .getRoutingInfo = getRoutingInfo,
    .activateBus = activateBus,
    .setActive = setActive,
    .setState = setState,
    .getState = getState,
};

// Entered through slot 1, so the methods listed here must use from<1>.
constinit const Steinberg_Vst_IAudioProcessorVtbl kAudioVtbl = {
    .queryInterface = AudioEntries::queryInterface,
    .addRef = AudioEntries::addRef,
    .release = AudioEntries::release,
    .setBusArrangements = setBusArrangements,
    .getBusArrangement = getBusArrangement,
    .canProcessSampleSize = canProcessSampleSize,
    .getLatencySamples = getLatencySamples,
    .setupProcessing = setupProcessing,
    .setProcessing = setProcessing,
    .process = process,
    .getTailSamples = getTailSamples,
};

}  // namespace

// The caller owns the first reference, and the pointer doubles as slot 0. Stereo at 44100 Hz holds
// until the host arranges or sets up otherwise. There are no delay lines before setActive.
void* createProcessor(const Flavour& flavour)
{
    Processor* p = qv::allocateRecord<Processor>();
    if (p == nullptr) return nullptr;
    p->component = &kComponentVtbl;
    p->audio = &kAudioVtbl;
    p->refCount = 1;
    p->flavour = &flavour;
    p->sampleRate = 44100.0;
    p->channels = 2;
    // Every instance dithers with noise of its own.
    static std::atomic<std::uint32_t> instances{0};
    // The multiplier is odd, so different instance numbers keep different seeds after wrapping at
    // 32 bits: the first gets 2654435761, the second 1013904226. The counter is atomic because
    // instances may be created on several threads.
    p->noise = 2654435761u * (instances.fetch_add(1) + 1);
    return p;
}

}  // namespace stereofx
