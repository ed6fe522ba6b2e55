// The process call seen from a host: automation at the block edges, the
// engine's output bit for bit, silence while inactive, and the gathering of
// the host's channel pointers.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "tests/processor/engine_reference.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

namespace {

constexpr Steinberg_Vst_ParamID kRate = kRateParamId;
constexpr Steinberg_Vst_ParamID kAmount = kAmountParamId;
// Rate runs geometrically from 1 at normalized 0 to 10 at normalized 1, which puts the square root
// of 10 at 0.5. The bit pattern pins the exact float that the engine must be given.
const float kSqrt10 = std::bit_cast<float>(0x404A62C2u);  // Rate at normalized 0.5

// As a float this is finite and not zero, so a sample nobody wrote differs from silence, and
// copying it keeps its bits, which is not guaranteed for a NaN.
constexpr std::uint32_t kMarkerBits = 0xA5A5A5A5u;
const float kMarkerSample = std::bit_cast<float>(kMarkerBits);

// One queue of a block as the host hands it over.
struct Queue {
    Steinberg_Vst_ParamID id;
    Points points;
    bool refuseGetPoint = false;
    bool null = false;  // getParameterData answers null for it
};

// Describes one block twice: queues drives the processor, while before and after tell the
// reference engine what those queues must amount to. An EngineCall holds the parameter's index, 0
// for Rate and 1 for Amount, and the plain value.
struct Block {
    std::int32_t samples;
    std::vector<Queue> queues;
    std::vector<EngineCall> before;  // what the engine must be told ahead of the audio
    std::vector<EngineCall> after;   // and behind it
};

struct Scenario {
    const char* name;
    std::vector<Block> blocks;
};

// Replaces the list's content with one block's queues. Clearing comes first, or the points of the
// previous block would be played again.
void fill(qvhost::ParameterChanges& changes, const std::vector<Queue>& queues)
{
    changes.clear();
    for (const Queue& q : queues) {
        changes.add(q.id, q.points).refuseGetPoint = q.refuseGetPoint;
        // One entry per queue, pushed in the same order, so that the null marks line up with the
        // queue indices.
        changes.nullAt.push_back(q.null);
    }
}

const Scenario kScenarios[] = {
    {"a point at offset 0 reaches the engine before the audio",
     {{256, {{kAmount, {{0, 1.0}}}}, {{1, 2.0f}}, {}}, {256, {}, {}, {}}}},
    {"a single point inside the block is applied after the audio",
     {{256, {{kAmount, {{37, 1.0}}}}, {}, {{1, 2.0f}}}, {256, {}, {}, {}}}},
    {"points between the first and the last are ignored",
     {{256, {{kAmount, {{0, 0.25}, {50, 0.9}, {100, 0.5}}}}, {{1, 0.5f}}, {{1, 1.0f}}}, {256, {}, {}, {}}}},
    {"both parameters, each at both edges",
     {{256, {{kRate, {{0, 1.0}}}, {kAmount, {{0, 1.0}}}}, {{0, 10.0f}, {1, 2.0f}}, {}},
      {256,
       {{kRate, {{0, 0.0}, {200, 0.5}}}, {kAmount, {{0, 0.5}, {255, 0.0}}}},
       {{0, 1.0f}, {1, 1.0f}},
       {{0, kSqrt10}, {1, 0.0f}}},
      {256, {}, {}, {}}}},
    {"unknown ids, null queues, empty queues and refused points are skipped",
     {{256,
       {{0x12345678, {{0, 1.0}}},
        {kRate, {{0, 1.0}}, false, true},
        {kAmount, {}},
        {kAmount, {{0, 1.0}, {9, 1.0}}, true},
        {kAmount, {{5, 0.5}}}},
       {},
       {{1, 1.0f}}},
      {256, {}, {}, {}}}},
    {"out-of-range points are clamped",
     {{128, {{kRate, {{0, 1.5}}}, {kAmount, {{0, -0.25}, {64, 1.5}}}}, {{0, 10.0f}}, {{1, 2.0f}}}, {128, {}, {}, {}}}},
};

}  // namespace

// Renders each scenario twice, once by the engine driven directly and once through the processor
// with the host's queues, and compares the samples. The block sizes and the sample rate must be
// the same on both sides.
TEST(ProcessCall, AudioIsTheEnginesOutputBitForBit)
{
    for (const Scenario& s : kScenarios) {
        SCOPED_TRACE(s.name);
        std::vector<EngineBlock> reference;
        std::size_t total = 0;
        for (const Block& b : s.blocks) {
            reference.push_back({b.samples, b.before, b.after});
            total += static_cast<std::size_t>(b.samples);
        }
        const std::vector<float> input = noise(total, 7);
        const std::vector<float> expected = engineRender(48000.0f, reference, input);

        // A new processor per scenario starts at the default values and with no audio from the
        // scenario before.
        Processor p;
        p.prepare(48000.0);
        std::vector<float> output(total);
        qvhost::ParameterChanges changes;
        std::size_t at = 0;
        for (const Block& b : s.blocks) {
            fill(changes, b.queues);
            // Both pointers advance by the block size, so the blocks form one continuous signal,
            // as they do in the reference.
            p.process(input.data() + at, output.data() + at, b.samples, changes.changes());
            at += static_cast<std::size_t>(b.samples);
        }
        const std::ptrdiff_t i = firstDifference(output, expected);
        EXPECT_EQ(i, -1) << "sample " << i << ": "
                         << (i >= 0 ? hexBits(output[i]) + " instead of " + hexBits(expected[i]) : "");
        // At the defaults the output equals the input, so without this check a scenario whose
        // automation had no effect on either side would still pass.
        EXPECT_NE(firstDifference(output, input), -1) << "the scenario must move the delay";
    }
}

// Runs a processor that was never activated over three output buses and looks at every sample, the
// input, the flags and the saved state.
TEST(ProcessCall, InactiveSilencesEveryOutputChannelAndStillTakesAutomation)
{
    constexpr std::int32_t kSamples = 128;
    // Samples 128 to 159 lie behind the block and must keep the marker.
    constexpr std::size_t kLength = 160;  // the host's buffers are longer than the block
    const std::vector<float> input = noise(kLength);
    std::vector<float> in = input;
    std::vector<std::vector<float>> outs(3, std::vector<float>(kLength, kMarkerSample));

    float* inChannels[1] = {in.data()};
    float* outChannels0[1] = {outs[0].data()};
    float* outChannels1[2] = {outs[1].data(), outs[2].data()};
    Steinberg_Vst_AudioBusBuffers inBus{1, 0, {inChannels}};
    // The middle bus has no channels and a null channel array, so silencing has to go by
    // numChannels and must not follow that pointer.
    Steinberg_Vst_AudioBusBuffers outBuses[3] = {
        {1, 0x1, {outChannels0}}, {0, 0x2, {nullptr}}, {2, 0x3, {outChannels1}}};

    for (std::int32_t samples : {0, kSamples}) {
        SCOPED_TRACE("numSamples " + std::to_string(samples));
        Processor p;  // initialized, never activated
        qvhost::ParameterChanges changes;
        // Offset 0 belongs to the pass before the audio and offset 3 to the one behind it, so the
        // state checked below needs both.
        changes.add(kAmount, {{0, 1.0}});
        changes.add(kRate, {{3, 0.0}});
        Steinberg_Vst_ProcessData data{};
        data.numSamples = samples;
        data.numInputs = 1;
        data.numOutputs = 3;
        data.inputs = &inBus;
        data.outputs = outBuses;
        data.inputParameterChanges = changes.changes();
        ASSERT_EQ(p.process(data), Steinberg_kResultOk);

        for (std::size_t c = 0; c < outs.size(); ++c)
            for (std::size_t i = 0; i < kLength; ++i) {
                // With 0 samples the whole buffer keeps the marker; with 128, samples 0 to 127
                // become zero. Comparing bits means that a negative zero does not count as
                // silence.
                const std::uint32_t expected = i < static_cast<std::size_t>(samples) ? 0u : kMarkerBits;
                ASSERT_EQ(std::bit_cast<std::uint32_t>(outs[c][i]), expected) << "channel " << c << " sample " << i;
            }
        EXPECT_EQ(firstDifference(in, input), -1) << "input written";
        // One bit stands for one channel: 0x1 for the mono bus, 0x3 for the bus of two. The flags
        // went in with these values, so the call must not leave them cleared.
        EXPECT_EQ(outBuses[0].silenceFlags, 0x1u);
        EXPECT_EQ(outBuses[2].silenceFlags, 0x3u);
        EXPECT_EQ(p.state(), blobOf(1.0f, 2.0f)) << "both passes ran";
        // The buffers are shared by both rounds, so the marker is put back for the next one.
        for (auto& o : outs) std::fill(o.begin(), o.end(), kMarkerSample);
    }
}

TEST(ProcessCall, NoBusesAndNoSamplesLeaveOnlyTheTwoPasses)
{
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        Processor p;
        if (active) p.prepare(44100.0);
        qvhost::ParameterChanges changes;
        changes.add(kAmount, {{0, 0.5}});
        changes.add(kRate, {{7, 1.0}});
        Steinberg_Vst_ProcessData data{};
        data.inputParameterChanges = changes.changes();
        EXPECT_EQ(p.process(data), Steinberg_kResultOk);
        EXPECT_EQ(p.state(), blobOf(10.0f, 1.0f));
    }
}

TEST(ProcessCall, AnEmptyOrNegativeBlockWritesNothing)
{
    // A negative count turned into an unsigned one would be huge, so it has to be handled like 0
    // before any loop or copy uses it.
    for (std::int32_t samples : {0, -1, -1000}) {
        for (bool active : {false, true}) {
            SCOPED_TRACE(std::to_string(samples) + (active ? " samples, active" : " samples, inactive"));
            Processor p;
            if (active) p.prepare(48000.0);
            const std::vector<float> in = noise(64);
            std::vector<float> out(64, kMarkerSample);
            MonoBlock block(in.data(), out.data(), samples);
            EXPECT_EQ(p.process(block.data), Steinberg_kResultOk);
            for (float s : out) ASSERT_EQ(std::bit_cast<std::uint32_t>(s), kMarkerBits);
            // Hosts flush parameters with empty blocks whose channels are null.
            MonoBlock flush(nullptr, nullptr, samples);
            EXPECT_EQ(p.process(flush.data), Steinberg_kResultOk);
        }
    }
}

TEST(ProcessCall, WithoutParameterChangesTheInputPassesAtDefaults)
{
    Processor p;
    p.prepare(96000.0);
    const std::vector<float> input = noise(300);
    std::vector<float> out(300);
    qvhost::ParameterChanges none;
    p.process(input.data(), out.data(), 100, nullptr);
    // A null list and a list without queues must behave alike. The second block starts at sample
    // 100, where the first ended.
    p.process(input.data() + 100, out.data() + 100, 200, none.changes());
    EXPECT_EQ(firstDifference(out, input), -1);
    EXPECT_EQ(p.state(), blobOf(3.0f, 0.0f));
}

TEST(ProcessCall, OnlyTheFirstChannelOfEachDirectionIsUsed)
{
    // Amount 0: the engine's output is its input, so the channel it read is
    // the one written.
    constexpr std::int32_t kSamples = 64;
    std::vector<std::vector<float>> ins;
    // A different seed per channel makes the channels distinguishable, so the output shows which
    // input was read.
    for (std::uint32_t seed = 1; seed <= 3; ++seed) ins.push_back(noise(kSamples, seed));
    // The processor gets writable pointers to ins, so this copy is what proves that nothing was
    // written there.
    const auto inputs = ins;
    std::vector<std::vector<float>> outs(3, std::vector<float>(kSamples, kMarkerSample));

    struct Row {
        const char* name;
        std::int32_t firstBusChannels;  // the rest on a second bus
        std::size_t usedInput;
    };
    for (const Row& r : {Row{"three channels on the first bus", 2, 0}, Row{"an empty first bus", 0, 0}}) {
        SCOPED_TRACE(r.name);
        for (auto& o : outs) std::fill(o.begin(), o.end(), kMarkerSample);
        float* inChannels[3] = {ins[0].data(), ins[1].data(), ins[2].data()};
        float* outChannels[3] = {outs[0].data(), outs[1].data(), outs[2].data()};
        const std::int32_t first = r.firstBusChannels;
        // The three channels are split at first: 2 gives buses of 2 and 1, while 0 gives an empty
        // bus followed by one of 3. In both cases the first channel found across the buses is
        // channel 0.
        Steinberg_Vst_AudioBusBuffers inBuses[2] = {{first, 0, {inChannels}}, {3 - first, 0, {inChannels + first}}};
        Steinberg_Vst_AudioBusBuffers outBuses[2] = {{first, 0, {outChannels}}, {3 - first, 0, {outChannels + first}}};
        Processor p;
        p.prepare(48000.0);
        Steinberg_Vst_ProcessData data{};
        data.numSamples = kSamples;
        data.numInputs = 2;
        data.numOutputs = 2;
        data.inputs = inBuses;
        data.outputs = outBuses;
        ASSERT_EQ(p.process(data), Steinberg_kResultOk);
        EXPECT_EQ(firstDifference(outs[0], inputs[r.usedInput]), -1);
        for (std::size_t c = 1; c < 3; ++c) {
            EXPECT_EQ(firstDifference(ins[c], inputs[c]), -1) << "input " << c << " written";
            for (float s : outs[c]) ASSERT_EQ(std::bit_cast<std::uint32_t>(s), kMarkerBits) << "output " << c;
        }
    }
}

TEST(ProcessCall, ABusWithoutChannelsNeverMeetsTheLastCallsPointers)
{
    // Sanitizer builds catch a read or write through the freed buffers of
    // the first call; every build sees the output silenced.
    constexpr std::int32_t kSamples = 32;
    Processor p;
    p.prepare(48000.0);
    {
        auto in = std::make_unique<float[]>(kSamples);
        auto out = std::make_unique<float[]>(kSamples);
        p.process(in.get(), out.get(), kSamples);
    }
    const std::vector<float> input = noise(kSamples);
    std::vector<float> out(kSamples, kMarkerSample);
    MonoBlock noInput(input.data(), out.data(), kSamples);
    // The channel pointer stays valid and only the count says that there is no input, so the
    // output must be silence and not a copy of the noise.
    noInput.in.numChannels = 0;
    ASSERT_EQ(p.process(noInput.data), Steinberg_kResultOk);
    for (float s : out) ASSERT_EQ(std::bit_cast<std::uint32_t>(s), 0u);

    std::vector<float> in = input;
    MonoBlock noOutput(in.data(), nullptr, kSamples);
    // Here the output bus itself is gone, not just its channels.
    noOutput.data.numOutputs = 0;
    ASSERT_EQ(p.process(noOutput.data), Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(in, input), -1);
}
