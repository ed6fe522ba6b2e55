// The processor's record from inside: what creation, initialize, setup and
// activation set, and how the parameter pass keeps processValues,
// sharedValues and the engine in step around the state lock.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "host/session/memory_stream.h"
#include "host/session/parameter_changes.h"
#include "tests/processor/processor_record.h"
#include "tests/processor/test_values.h"

using namespace qvtest;

namespace {

// A process call without buses: only the two parameter passes do anything.
void passes(RecordedProcessor& r, qvhost::ParameterChanges* changes)
{
    // A zeroed call has no samples and no audio either, so whatever changes in the record comes
    // from the parameter points. Null changes stand for a block in which the host sends none.
    Steinberg_Vst_ProcessData data{};
    data.inputParameterChanges = changes ? changes->changes() : nullptr;
    ASSERT_EQ(r.a()->process(r.audio(), &data), Steinberg_kResultOk);
}

void passes(RecordedProcessor& r, Steinberg_Vst_ParamID id, Points points)
{
    // The changes object lives on this stack frame, which is enough because process returns before
    // it is destroyed.
    qvhost::ParameterChanges changes;
    changes.add(id, std::move(points));
    passes(r, &changes);
}

::testing::AssertionResult values(const float (&v)[2], float rate, float amount)
{
    // The comparison is exact on purpose: a value that took another rounding path on its way into
    // the record has to fail.
    if (v[0] == rate && v[1] == amount) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds " << v[0] << ", " << v[1];
}

}  // namespace

TEST(ProcessorRecord, CreationSetsOnlyTablesCountAndContext)
{
    RecordedProcessor r;
    EXPECT_EQ(r.p->vtblIComponent, &pluginVtblIComponent);
    EXPECT_EQ(r.p->vtblIAudioProcessor, &pluginVtblIAudioProcessor);
    EXPECT_EQ(r.p->vtblIProcessContextRequirements, &pluginVtblIProcessContextRequirements);
    EXPECT_EQ(r.p->refCount, 1u);
    // Raw bytes are checked, not named members, so padding and any member added behind context
    // must also start at zero.
    const std::vector<unsigned char> bytes = r.snapshot();
    for (std::size_t i = offsetof(pluginInstance, context); i < bytes.size(); ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(ProcessorRecord, InitializeSetsAllButTheMembersLeftToLaterCalls)
{
    RecordedProcessor r;
    // Creation leaves these members at zero, so without values of another sort here the zero
    // checks below would pass even if initialize wrote nothing.
    r.p->lock = 1;  // whatever a terminated processor was left with
    r.p->synced = 0;
    r.p->stateLoaded = 1;
    r.p->active = r.p->inputActive = r.p->outputActive = 1;
    ASSERT_EQ(r.c()->initialize(r.p, nullptr), Steinberg_kResultOk);
    EXPECT_TRUE(values(r.p->processValues, 3.0f, 0.0f));
    EXPECT_TRUE(values(r.p->sharedValues, 3.0f, 0.0f));
    EXPECT_TRUE(engineHolds(r.p->engine, 3.0f, 0.0f));
    EXPECT_EQ(r.p->lock.load(), 0);
    EXPECT_EQ(r.p->synced, 1);
    EXPECT_EQ(r.p->stateLoaded, 0);
    EXPECT_EQ(r.p->active + r.p->inputActive + r.p->outputActive, 0);
    // These members belong to later calls: mem to setActive, sampleRate to setupProcessing and the
    // channel pointers to process. They still hold the zeros from creation.
    EXPECT_EQ(r.p->mem, nullptr);
    EXPECT_EQ(r.p->sampleRate, 0.0f);
    EXPECT_EQ(r.p->inputs[0], nullptr);
    EXPECT_EQ(r.p->outputs[0], nullptr);
}

TEST(ProcessorRecord, SetupProcessingKeepsTheRateNarrowedToFloat)
{
    // The stored rate is the nearest float. Around 44100 floats are 1/256 apart, and 0.7 * 256 =
    // 179.2 rounds to 179, so 44100.7 becomes 44100 + 179/256 = 44100.69921875.
    const std::pair<double, float> rows[] = {
        {44100.0, 44100.0f}, {48000.000001, 48000.0f}, {96000.0, 96000.0f}, {44100.7, 44100.69921875f}};
    RecordedProcessor r;
    for (const auto& [rate, stored] : rows) {
        // Offline mode, 64-bit samples and a block size of -1 are accepted as well: of the setup,
        // only the rate can cause a refusal here.
        Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kOffline, Steinberg_Vst_kSample64, -1, rate};
        EXPECT_EQ(r.a()->setupProcessing(r.audio(), &setup), Steinberg_kResultOk);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r.p->sampleRate), std::bit_cast<std::uint32_t>(stored)) << rate;
    }
}

TEST(ProcessorRecord, ActivationAttachesAnOwnBlockAndDeactivationFreesIt)
{
    RecordedProcessor r;
    r.prepare(48000.0);
    EXPECT_EQ(r.p->active, 1);
    ASSERT_NE(r.p->mem, nullptr);
    EXPECT_EQ(r.p->engine.comb.delay_line.buffer, r.p->mem);
    // The size follows the sample rate: 7684 bytes at 48000 here, 7060 at 44100 below. The smaller
    // figure shows that the second activation prepared the engine anew.
    EXPECT_EQ(plugin_memory_size(&r.p->engine), 7684u);

    // With a bus off the engine is still prepared, but not run.
    r.c()->activateBus(r.p, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 0);
    Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 512, 44100.0};
    r.a()->setupProcessing(r.audio(), &setup);
    // This activation follows the first with no setActive(0) in between, so the engine must end up
    // on the block held in mem even when the processor already had one.
    ASSERT_EQ(r.c()->setActive(r.p, 1), Steinberg_kResultOk);
    // active is more than the host's last setActive: it stays 0 while a bus is off, although the
    // call succeeds and memory is attached.
    EXPECT_EQ(r.p->active, 0);
    ASSERT_NE(r.p->mem, nullptr);
    EXPECT_EQ(r.p->engine.comb.delay_line.buffer, r.p->mem);
    EXPECT_EQ(plugin_memory_size(&r.p->engine), 7060u);

    ASSERT_EQ(r.c()->setActive(r.p, 0), Steinberg_kResultOk);
    EXPECT_EQ(r.p->mem, nullptr);
    EXPECT_EQ(r.p->active, 0);

    r.c()->activateBus(r.p, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1);
    ASSERT_EQ(r.c()->setActive(r.p, 1), Steinberg_kResultOk);
    // Terminating while active must do the work of a deactivation too, since the host has not
    // called setActive(0) first.
    ASSERT_EQ(r.c()->terminate(r.p), Steinberg_kResultOk);
    EXPECT_EQ(r.p->mem, nullptr);
    EXPECT_EQ(r.p->context, nullptr);
    EXPECT_EQ(r.p->active, 0) << "no process call may run on the freed block";
}

TEST(ProcessorRecord, DeactivatingANeverActivatedProcessorChangesNothing)
{
    RecordedProcessor r;
    ASSERT_EQ(r.c()->initialize(r.p, nullptr), Steinberg_kResultOk);
    const std::vector<unsigned char> before = r.snapshot();
    EXPECT_EQ(r.c()->setActive(r.p, 0), Steinberg_kResultOk);
    EXPECT_TRUE(before == r.snapshot());
}

TEST(ProcessorRecord, GatheringStoresOneChannelPerDirectionAndNothingBeyond)
{
    RecordedProcessor r;
    r.prepare();
    float samples[6][16] = {};
    float* in[3] = {samples[0], samples[1], samples[2]};
    float* out[3] = {samples[3], samples[4], samples[5]};
    // Each direction offers three channels, two on the first bus and one on the second, while the
    // record keeps just the first. Storing the others would run past the arrays into the members
    // checked below.
    Steinberg_Vst_AudioBusBuffers inBuses[2] = {{2, 0, {in}}, {1, 0, {in + 2}}};
    Steinberg_Vst_AudioBusBuffers outBuses[2] = {{2, 0, {out}}, {1, 0, {out + 2}}};
    Steinberg_Vst_ProcessData data{};
    data.numSamples = 16;
    data.numInputs = 2;
    data.numOutputs = 2;
    data.inputs = inBuses;
    data.outputs = outBuses;
    void* const mem = r.p->mem;
    ASSERT_EQ(r.a()->process(r.audio(), &data), Steinberg_kResultOk);
    EXPECT_EQ(r.p->inputs[0], samples[0]);
    EXPECT_EQ(r.p->outputs[0], samples[3]);
    // The members behind the two arrays.
    EXPECT_EQ(r.p->active, 1);
    EXPECT_EQ(r.p->inputActive, 1);
    EXPECT_EQ(r.p->outputActive, 1);
    EXPECT_EQ(r.p->mem, mem);
}

TEST(ProcessorRecord, AValueEqualToTheStoredOneIsNotToldAgain)
{
    RecordedProcessor r;
    ASSERT_EQ(r.c()->initialize(r.p, nullptr), Steinberg_kResultOk);
    constexpr float kSentinel = 1234.5f;  // survives only if the engine is not told

    passes(r, kRateParamId, {{0, 0.0}});  // plain exactly 1.0
    EXPECT_TRUE(engineHolds(r.p->engine, 1.0f, 0.0f));
    // The sentinel is written behind the processor's back. Telling the engine any rate would
    // replace it, so its survival proves that the equal value was skipped.
    r.p->engine.rate_term = kSentinel;
    passes(r, kRateParamId, {{0, 0.0}});
    // The points at offsets 0 and 9 take the equal value through both parameter passes, not just
    // the first.
    passes(r, kRateParamId, {{0, 0.0}, {9, 0.0}});
    EXPECT_EQ(r.p->engine.rate_term, kSentinel);

    // Amount 0.6 has no exact float: it counts as new every time.
    passes(r, kAmountParamId, {{0, 0.3}});
    // Normalized 0.3 is plain 0.6, while the stored float is about 0.60000002. The two never
    // compare equal, so the engine is told again, which costs work but leaves the same value.
    r.p->engine.amount_term = kSentinel;
    passes(r, kAmountParamId, {{0, 0.3}});
    EXPECT_NE(r.p->engine.amount_term, kSentinel);
    EXPECT_TRUE(values(r.p->processValues, 1.0f, 0.6f));
}

TEST(ProcessorRecord, AQueueForAnotherIdChangesNothing)
{
    RecordedProcessor r;
    ASSERT_EQ(r.c()->initialize(r.p, nullptr), Steinberg_kResultOk);
    const std::vector<unsigned char> before = r.snapshot();
    // The points would be visible if an id were mistaken for a known one: Amount, for example,
    // would end at 0.5 * 2 = 1.0 instead of 0.0.
    for (Steinberg_Vst_ParamID id : {0u, 1u, 0x6840F1E1u, 0xFFFFFFFFu}) passes(r, id, {{0, 1.0}, {8, 0.5}});
    EXPECT_TRUE(before == r.snapshot());
}

TEST(ProcessorRecord, AutomationDuringAStateOperationReachesTheEngineAtTheNextLockedPass)
{
    for (bool loadInBetween : {false, true}) {
        SCOPED_TRACE(loadInBetween ? "a setState comes in between" : "no setState in between");
        RecordedProcessor r;
        ASSERT_EQ(r.c()->initialize(r.p, nullptr), Steinberg_kResultOk);
        // A getState holds the lock: it has cleared synced.
        r.p->lock = 1;
        r.p->synced = 0;
        // With the lock taken, the pass can update only processValues. The shared values and the
        // engine keep the old pair, and synced stays 0 so that a later pass knows it must catch
        // up.
        passes(r, kAmountParamId, {{0, 1.0}});
        EXPECT_TRUE(values(r.p->processValues, 3.0f, 2.0f));
        EXPECT_TRUE(values(r.p->sharedValues, 3.0f, 0.0f));
        EXPECT_TRUE(engineHolds(r.p->engine, 3.0f, 0.0f));
        EXPECT_EQ(r.p->synced, 0);
        EXPECT_EQ(r.p->lock.load(), 1) << "a pass never releases a lock it did not take";
        r.p->lock = 0;

        if (loadInBetween) {
            // The load arrives after the automation and wins: the pending 2.0 for Amount is
            // dropped in favour of the loaded 1.0, and Rate becomes 5.0.
            qvhost::MemoryStream stream(blobOf(5.0f, 1.0f));
            ASSERT_EQ(r.c()->setState(r.p, stream.stream()), Steinberg_kResultOk);
        }
        // Catching up must not depend on new points, or a host that stops automating would leave
        // the engine on old values.
        passes(r, nullptr);  // no parameter changes at all
        const float rate = loadInBetween ? 5.0f : 3.0f;
        const float amount = loadInBetween ? 1.0f : 2.0f;
        EXPECT_TRUE(values(r.p->processValues, rate, amount));
        EXPECT_TRUE(values(r.p->sharedValues, rate, amount));
        EXPECT_TRUE(engineHolds(r.p->engine, rate, amount));
        EXPECT_EQ(r.p->synced, 1);
        EXPECT_EQ(r.p->stateLoaded, 0);
        EXPECT_EQ(r.p->lock.load(), 0);
    }
}

TEST(ProcessorRecord, StateOperationsMoveBetweenTheThreeStates)
{
    RecordedProcessor r;
    ASSERT_EQ(r.c()->initialize(r.p, nullptr), Steinberg_kResultOk);
    auto save = [&] {
        qvhost::MemoryStream s;
        ASSERT_EQ(r.c()->getState(r.p, s.stream()), Steinberg_kResultOk);
    };
    auto load = [&](float rate, float amount) {
        qvhost::MemoryStream s(blobOf(rate, amount));
        ASSERT_EQ(r.c()->setState(r.p, s.stream()), Steinberg_kResultOk);
    };
    auto flags = [&] { return std::pair<int, int>(r.p->synced, r.p->stateLoaded); };
    // The pairs are (synced, stateLoaded). In step means nothing is pending; the other two tell
    // the next pass which side wins, processValues after a save or sharedValues after a load.
    const std::pair<int, int> inStep{1, 0}, needsReconciling{0, 0}, stateLoaded{0, 1};

    // A save clears synced even when no value has changed, and a second save before the next pass
    // finds it cleared and leaves it so.
    save();
    EXPECT_EQ(flags(), needsReconciling);
    save();
    EXPECT_EQ(flags(), needsReconciling);
    load(9.0f, 0.25f);
    EXPECT_EQ(flags(), stateLoaded);
    save();
    EXPECT_EQ(flags(), stateLoaded) << "a save keeps a pending load";
    EXPECT_TRUE(values(r.p->processValues, 3.0f, 0.0f)) << "setState leaves the audio thread's values";
    EXPECT_TRUE(engineHolds(r.p->engine, 3.0f, 0.0f));

    // The next pass takes the load over, then applies its own points.
    passes(r, kRateParamId, {{0, 0.0}});
    EXPECT_EQ(flags(), inStep);
    EXPECT_TRUE(values(r.p->processValues, 1.0f, 0.25f));
    EXPECT_TRUE(values(r.p->sharedValues, 1.0f, 0.25f));
    EXPECT_TRUE(engineHolds(r.p->engine, 1.0f, 0.25f));
}
