// The process call as a careless or hostile host makes it: odd sample rates,
// bus flags and shapes, block sizes from empty (and negative) to large,
// parameter queues with null entries, refused points, unknown ids, offsets
// outside the block and values outside 0 to 1, with state loads, saves and
// lifecycle calls between the blocks. Finite input gives finite output, and
// silence while the processor is not running.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/session/memory_stream.h"
#include "host/session/parameter_changes.h"
#include "tests/fuzz/stream_faults.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_plugin.h"

using namespace qvfuzz;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The expected state of the processor, updated beside the calls that change it, so that
// processBlock knows whether to demand sound or silence. Both pointers are interfaces of one
// object, and each holds its own reference. In busOn, index 0 is the input direction and 1 the
// output, as in the dir argument of activateBus.
struct Host {
    Steinberg_Vst_IComponent* c;
    Steinberg_Vst_IAudioProcessor* a;
    bool rateSet = false;
    bool busOn[2] = {false, false};
    bool running = false;  // the processor was activated with both buses on
};

// Offers one rate and predicts the answer from its float value, since that is what has to be
// positive and finite: 1e-30 is still positive as a float and passes, while 1e300 becomes infinite
// and must be refused.
void setupProcessing(Host& h, FuzzInput& in)
{
    const double rates[] = {48000.0, 44100.0, 8000.0, 96000.0, 192000.0, 768000.0, 1.0,  0.5,
                            1e-30,   0.0,     -1.0,   kNaN,    kInf,     -kInf,    1e300};
    double rate = rates[in.pick(sizeof rates / sizeof rates[0])];
    // Any rate at all now and then, short of the huge ones whose delay block
    // is more memory than the fuzzer allows (refused with kOutOfMemory when
    // malloc says no).
    if (in.byte() == 0xFF) {
        rate = in.value<double>();
        // NaN and negative values fail this comparison, so they stay in as rates to be refused.
        if (rate > 4.0e6) rate = 48000.0;
    }
    Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 4096, rate};
    const Steinberg_tresult r = h.a->lpVtbl->setupProcessing(h.a, &setup);
    const float narrowed = static_cast<float>(rate);
    const bool usable = narrowed > 0.0f && std::isfinite(narrowed);
    QV_FUZZ_CHECK(r == (usable ? Steinberg_kResultOk : Steinberg_kInvalidArgument));
    // A usable rate counts from then on; a later refused one does not take it away.
    h.rateSet = h.rateSet || usable;
}

// Activates or deactivates and works out whether the next blocks should produce sound. The early
// return can leave running alone, because it cannot have become true before a rate was accepted.
void setActive(Host& h, bool state)
{
    const Steinberg_tresult r = h.c->lpVtbl->setActive(h.c, state ? 1 : 0);
    if (state && !h.rateSet) {
        QV_FUZZ_CHECK(r == Steinberg_kInvalidArgument);
        return;
    }
    // A huge rate may want more memory than there is.
    QV_FUZZ_CHECK(r == Steinberg_kResultOk || (state && r == Steinberg_kOutOfMemory));
    // A failed activation or a deactivation also ends here with running false. The bus flags are
    // read at this moment only.
    h.running = state && r == Steinberg_kResultOk && h.busOn[0] && h.busOn[1];
}

// Of the twelve picks, 0 to 9 take a table entry, 10 gives a value within 0 to 1 (byte 51 gives
// 0.2), and 11 takes eight raw bytes as a double of any kind.
double pointValue(FuzzInput& in)
{
    const double values[] = {0.0, 1.0, 0.5, -0.0, -1.0, 2.0, kNaN, kInf, -kInf, 1e-300};
    const unsigned k = in.pick(12);
    if (k < sizeof values / sizeof values[0]) return values[k];
    return k == 10 ? in.byte() / 255.0 : in.value<double>();
}

// Aims at the edges of the block: with 64 samples, case 1 gives 63, the last valid offset, and
// case 2 gives 64, the first one outside. The tests for a positive size also keep the remainder in
// the default case from dividing by zero.
std::int32_t pointOffset(FuzzInput& in, std::int32_t samples)
{
    switch (in.pick(6)) {
        case 0:
            return 0;
        case 1:
            return samples > 0 ? samples - 1 : -1;
        case 2:
            return samples > 0 ? samples : 0;
        case 3:
            return -1;
        case 4:
            return in.value<std::int32_t>();
        default:
            return samples > 0 ? static_cast<std::int32_t>(in.byte() % samples) : 0;
    }
}

// Fills up to four queues of up to four points each. Ids may repeat and offsets come in no order.
// Once the input runs out every pick is 0, so the remaining queues are marked as refusing and as
// null.
void fillChanges(qvhost::ParameterChanges& changes, FuzzInput& in, std::int32_t samples)
{
    const unsigned queues = in.pick(5);
    for (unsigned q = 0; q < queues; ++q) {
        const Steinberg_Vst_ParamID ids[] = {kRateId, kAmountId, 0, 0xFFFFFFFFu};
        const unsigned k = in.pick(5);
        const Steinberg_Vst_ParamID id = k < 4 ? ids[k] : in.value<Steinberg_Vst_ParamID>();
        qvhost::ParamValueQueue& queue = changes.add(id);
        const unsigned points = in.pick(5);
        for (unsigned p = 0; p < points; ++p) queue.points.emplace_back(pointOffset(in, samples), pointValue(in));
        queue.refuseGetPoint = in.pick(8) == 0;
    }
    for (unsigned q = 0; q < queues; ++q) changes.nullAt.push_back(in.pick(8) == 0);
}

std::int32_t blockSize(FuzzInput& in)
{
    const std::int32_t sizes[] = {64,  1,   0,    2,  3,     31,
                                  128, 500, 4096, -1, -4096, std::numeric_limits<std::int32_t>::min()};
    const unsigned k = in.pick(14);
    if (k < sizeof sizes / sizeof sizes[0]) return sizes[k];
    // Picks 12 and 13 build a size from 1 to 4096, the maximum announced in setupProcessing: a low
    // byte of 10 and a high byte of 2 give 1 + 10 + 512 = 523.
    return 1 + in.byte() + 256 * (in.byte() % 16);
}

// Builds the buses and changes for one call, makes it, then checks every output sample against
// what the Host record predicts.
void processBlock(Host& h, FuzzInput& in)
{
    const std::int32_t samples = blockSize(in);
    // A negative size gets empty buffers, and the checks at the end then have no samples to look
    // at.
    const std::size_t length = samples > 0 ? static_cast<std::size_t>(samples) : 0;
    Steinberg_Vst_AudioBusBuffers buses[2][2]{};
    std::vector<std::vector<float>> channels;
    std::vector<float*> pointers[2][2];
    Steinberg_int32 busCount[2];
    for (int dir = 0; dir < 2; ++dir) {
        // One time in eight there is no bus, and otherwise one time in eight there are two;
        // exhausted input gives none.
        busCount[dir] = static_cast<Steinberg_int32>(in.pick(8) == 0 ? 0 : in.pick(8) == 0 ? 2 : 1);
        for (Steinberg_int32 b = 0; b < busCount[dir]; ++b) {
            const unsigned k = in.pick(8);
            const Steinberg_int32 count = k == 0 ? 0 : k == 1 ? 2 : k == 2 ? -1 : 1;
            for (Steinberg_int32 ch = 0; ch < count; ++ch) {
                channels.emplace_back(length);
                // Inputs get a repeatable pattern within -1 to 1: the product's low 16 bits are
                // read as signed, so sample 1 is 31153 / 32768, about 0.951, and sample 2 wraps to
                // -3230 / 32768, about -0.099. Outputs start at 12345, which shows whether a
                // channel was written.
                for (std::size_t i = 0; i < length; ++i)
                    channels.back()[i] =
                        dir == 0 ? static_cast<float>(static_cast<std::int16_t>(i * 2654435761u)) / 32768.0f : 12345.0f;
            }
            buses[dir][b].numChannels = count;
        }
    }
    // Pointers once every channel is in place.
    std::size_t next = 0;
    // This must visit direction, bus and channel in the order of the loops above, because next
    // simply counts through channels.
    for (int dir = 0; dir < 2; ++dir)
        for (Steinberg_int32 b = 0; b < busCount[dir]; ++b) {
            for (Steinberg_int32 ch = 0; ch < buses[dir][b].numChannels; ++ch)
                pointers[dir][b].push_back(channels[next++].data());
            // The closing null gives even a bus with 0 or -1 channels a valid array, and a read
            // one past the channel count meets a null pointer.
            pointers[dir][b].push_back(nullptr);
            buses[dir][b].channelBuffers32 = pointers[dir][b].data();
        }

    qvhost::ParameterChanges changes;
    const bool withChanges = in.pick(4) != 0;
    if (withChanges) fillChanges(changes, in, samples);

    Steinberg_Vst_ProcessData data{};
    data.processMode = Steinberg_Vst_kRealtime;
    data.symbolicSampleSize = Steinberg_Vst_kSample32;
    data.numSamples = samples;
    data.numInputs = busCount[0];
    data.numOutputs = busCount[1];
    data.inputs = busCount[0] > 0 ? buses[0] : nullptr;
    data.outputs = busCount[1] > 0 ? buses[1] : nullptr;
    data.inputParameterChanges = withChanges ? changes.changes() : nullptr;
    QV_FUZZ_CHECK(h.a->lpVtbl->process(h.a, &data) == Steinberg_kResultOk);

    // The engine runs on the first channel of each direction, in bus order.
    const float* firstChannel[2] = {nullptr, nullptr};
    // Buses without channels are skipped: if output bus 0 has none and bus 1 has two, the first
    // channel of bus 1 is the one expected to carry the result.
    for (int dir = 0; dir < 2; ++dir)
        for (Steinberg_int32 b = 0; b < busCount[dir] && firstChannel[dir] == nullptr; ++b)
            if (buses[dir][b].numChannels > 0) firstChannel[dir] = buses[dir][b].channelBuffers32[0];
    // In an empty block the data pointers may be null and make this false, which does no harm as
    // there are no samples to compare.
    const bool ran = h.running && firstChannel[0] != nullptr && firstChannel[1] != nullptr;
    // Its output is finite; every other output channel is left as it was.
    // When it does not run, every output channel is silent.
    for (Steinberg_int32 b = 0; b < busCount[1]; ++b)
        for (Steinberg_int32 ch = 0; ch < buses[1][b].numChannels; ++ch) {
            const float* out = buses[1][b].channelBuffers32[ch];
            for (std::size_t i = 0; i < length; ++i) {
                if (!ran)
                    QV_FUZZ_CHECK(out[i] == 0.0f);
                else if (out == firstChannel[1])
                    QV_FUZZ_CHECK(std::isfinite(out[i]));
                else
                    QV_FUZZ_CHECK(out[i] == 12345.0f);
            }
        }
}

// Makes at most one call between two blocks; picks 7 to 15 do nothing, so processing often
// continues undisturbed.
void betweenBlocks(Host& h, FuzzInput& in)
{
    switch (in.pick(16)) {
        case 0: {
            qvhost::MemoryStream load;
            takeStreamFaults(load, in);
            load.bytes.resize(8);  // a state's length, with whatever bytes
            const Steinberg_tresult r = h.c->lpVtbl->setState(h.c, load.stream());
            QV_FUZZ_CHECK(r == Steinberg_kResultOk || r == Steinberg_kResultFalse);
            break;
        }
        case 1: {
            qvhost::MemoryStream save;
            QV_FUZZ_CHECK(h.c->lpVtbl->getState(h.c, save.stream()) == Steinberg_kResultOk);
            // The length must be 8 whatever was loaded before, including after a refused load.
            QV_FUZZ_CHECK(save.bytes.size() == 8);
            break;
        }
        case 2:
            setActive(h, in.flag());
            break;
        case 3: {
            const int dir = in.pick(2);
            // Only the flag changes here, not running: a switched bus is expected to take effect
            // at the next setActive.
            h.busOn[dir] = in.flag();
            QV_FUZZ_CHECK(h.c->lpVtbl->activateBus(h.c, Steinberg_Vst_kAudio, dir, 0, h.busOn[dir]) ==
                          Steinberg_kResultOk);
            break;
        }
        case 4:
            setupProcessing(h, in);
            break;
        case 5:
            QV_FUZZ_CHECK(h.c->lpVtbl->terminate(h.c) == Steinberg_kResultOk);
            // The object stays alive and later blocks still call it. The rate and bus flags are
            // kept, so a later setActive alone is expected to make it run again.
            h.running = false;
            break;
        case 6:
            // A null context counts as not initialized: accepted again, and inactive.
            QV_FUZZ_CHECK(h.c->lpVtbl->initialize(h.c, nullptr) == Steinberg_kResultOk);
            h.running = false;
            // The buses must be switched on again before it can run, but rateSet stays: an earlier
            // accepted rate still counts.
            h.busOn[0] = h.busOn[1] = false;
            break;
        default:
            break;
    }
}

}  // namespace

// Brings up one processor in a host's usual order, then alternates blocks with the calls between
// them. The buses are set before setActive because running depends on their flags at that point.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    Host h;
    h.c = create<Steinberg_Vst_IComponent>(kProcessorCid, Steinberg_Vst_IComponent_iid);
    h.a = query<Steinberg_Vst_IAudioProcessor>(h.c, Steinberg_Vst_IAudioProcessor_iid);
    QV_FUZZ_CHECK(h.c->lpVtbl->initialize(h.c, nullptr) == Steinberg_kResultOk);
    setupProcessing(h, in);
    for (int dir = 0; dir < 2; ++dir) {
        h.busOn[dir] = in.pick(8) != 0;
        h.c->lpVtbl->activateBus(h.c, Steinberg_Vst_kAudio, dir, 0, h.busOn[dir]);
    }
    setActive(h, true);
    // Stopping at the end of the input avoids repeating blocks made only of zero choices; 16
    // bounds the time of a long input.
    for (int block = 0; block < 16 && !in.empty(); ++block) {
        processBlock(h, in);
        betweenBlocks(h, in);
    }
    h.c->lpVtbl->setActive(h.c, 0);
    h.c->lpVtbl->terminate(h.c);
    h.a->lpVtbl->release(h.a);
    // With the audio interface's reference already released, this must be the last one; any other
    // count means that some call kept or lost a reference.
    QV_FUZZ_CHECK(h.c->lpVtbl->release(h.c) == 0);
    return 0;
}
