// The processor's setState over hostile streams and bytes, and getState into
// streams that misbehave: a refused load changes nothing, an accepted one
// stores two values in range, and the audio that follows stays finite.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/session/memory_stream.h"
#include "tests/fuzz/stream_faults.h"
#include "tests/fuzz/fuzz_plugin.h"

using namespace qvfuzz;

namespace {

// Saves into a stream with no faults set and insists on a single write of exactly 8 bytes, two
// packed 32-bit floats. valueAt relies on that size, and the load check compares these blobs byte
// for byte.
std::vector<unsigned char> saved(Steinberg_Vst_IComponent* c)
{
    qvhost::MemoryStream out;
    QV_FUZZ_CHECK(c->lpVtbl->getState(c, out.stream()) == Steinberg_kResultOk);
    QV_FUZZ_CHECK(out.bytes.size() == 8 && out.writes == 1);
    return out.bytes;
}

float valueAt(const std::vector<unsigned char>& blob, std::size_t k)
{
    // The bytes are joined lowest first by shifts, so the host's own byte order does not matter:
    // 00 00 80 3F gives 0x3F800000, which is 1.0f. The top byte is made unsigned before its shift,
    // since 0x80 or more would reach an int's sign bit.
    const std::uint32_t bits =
        blob[4 * k] | blob[4 * k + 1] << 8 | blob[4 * k + 2] << 16 | static_cast<std::uint32_t>(blob[4 * k + 3]) << 24;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void processBlocks(Steinberg_Vst_IAudioProcessor* a)
{
    float input[64];
    float output[64];
    // 37 and 64 share no factor, so the 64 samples take 64 different levels from -1.0 to 0.96875
    // in scattered order; i = 1 gives 37 / 32 - 1 = 0.15625.
    for (int i = 0; i < 64; ++i) input[i] = static_cast<float>((i * 37) % 64) / 32.0f - 1.0f;
    float* inChannel[1] = {input};
    float* outChannel[1] = {output};
    Steinberg_Vst_AudioBusBuffers inBus{1, 0, {inChannel}};
    Steinberg_Vst_AudioBusBuffers outBus{1, 0, {outChannel}};
    Steinberg_Vst_ProcessData process{};
    process.numSamples = 64;
    process.numInputs = 1;
    process.numOutputs = 1;
    process.inputs = &inBus;
    process.outputs = &outBus;
    for (int block = 0; block < 4; ++block) {
        QV_FUZZ_CHECK(a->lpVtbl->process(a, &process) == Steinberg_kResultOk);
        for (float s : output) QV_FUZZ_CHECK(std::isfinite(s));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    auto* c = create<Steinberg_Vst_IComponent>(kProcessorCid, Steinberg_Vst_IComponent_iid);
    auto* a = query<Steinberg_Vst_IAudioProcessor>(c, Steinberg_Vst_IAudioProcessor_iid);
    c->lpVtbl->initialize(c, nullptr);
    if (in.flag()) {
        // The block size announced here has to cover the 64 samples that processBlocks sends per
        // call.
        Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 64, 48000.0};
        QV_FUZZ_CHECK(a->lpVtbl->setupProcessing(a, &setup) == Steinberg_kResultOk);
        c->lpVtbl->activateBus(c, Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, 1);
        c->lpVtbl->activateBus(c, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1);
        QV_FUZZ_CHECK(c->lpVtbl->setActive(c, 1) == Steinberg_kResultOk);
    }
    const bool faultySave = in.flag();
    // The copy must be taken before the next call reads from `in`, or the save would start with
    // what the load left over.
    FuzzInput saveFaults = in;  // the save replays the load's faults
    qvhost::MemoryStream load;
    takeStreamFaults(load, in);

    // A save into a stream that misbehaves the same way reports, or writes
    // one whole blob (unless the stream overstates what it took).
    if (faultySave) {
        qvhost::MemoryStream out;
        takeStreamFaults(out, saveFaults);
        // The stream may start halfway into its content, so a whole blob is judged by the distance
        // moved: 10 bytes of content start at 5 and must end at 13.
        const std::int64_t start = out.position;
        const Steinberg_tresult r = c->lpVtbl->getState(c, out.stream());
        QV_FUZZ_CHECK(out.writes <= 1);
        QV_FUZZ_CHECK(r == Steinberg_kResultFalse ||
                      (r == Steinberg_kResultOk && (out.position == start + 8 || out.countExtra != 0)));
    }

    const std::vector<unsigned char> before = saved(c);
    const Steinberg_tresult loaded = c->lpVtbl->setState(c, load.stream());
    QV_FUZZ_CHECK(loaded == Steinberg_kResultOk || loaded == Steinberg_kResultFalse);
    QV_FUZZ_CHECK(load.writes == 0);
    const std::vector<unsigned char> after = saved(c);
    if (loaded != Steinberg_kResultOk) QV_FUZZ_CHECK(after == before);
    const float rate = valueAt(after, 0);
    const float amount = valueAt(after, 1);
    // Both comparisons are false for NaN, so a stored NaN fails here as well.
    QV_FUZZ_CHECK(rate >= 1.0f && rate <= 10.0f);
    QV_FUZZ_CHECK(amount >= 0.0f && amount <= 2.0f);

    processBlocks(a);
    // Processing must leave the stored state alone, down to the bit.
    QV_FUZZ_CHECK(saved(c) == after);

    c->lpVtbl->setActive(c, 0);
    c->lpVtbl->terminate(c);
    a->lpVtbl->release(a);
    // `a` is another reference to the same object and goes first; this last release must then
    // report 0, so a reference leaked anywhere above shows up here.
    QV_FUZZ_CHECK(c->lpVtbl->release(c) == 0);
    return 0;
}
