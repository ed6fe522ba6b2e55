// The heap as the module uses it: never inside the process call, and every
// refusal of memory reported and survived.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "params/parameters.h"
#include "tests/processor/heap_interposer.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

// Shows that the counter reaches the module at all. If the module were bound to another malloc,
// the tests that expect a count of zero would pass without proving anything.
TEST(ProcessorHeap, CountingSeesTheModulesOwnAllocations)
{
    Processor p;
    // Done before counting starts, so only the activation is measured.
    ASSERT_EQ(p.setupProcessing(48000.0), Steinberg_kResultOk);
    startCountingHeap();
    const Steinberg_tresult result = p.setActive(true);
    const HeapCalls calls = stopCountingHeap();
    EXPECT_EQ(result, Steinberg_kResultOk);
    EXPECT_EQ(calls.allocations, 1) << "the delay block, taken in the module";
}

TEST(ProcessorHeap, ProcessCallsWithAutomationTakeNoHeap)
{
    constexpr int kPatterns = 16;
    constexpr std::int32_t kBlock = 128;
    // The change lists, buffers and blocks are all built up front, so the counted stretch holds
    // nothing but process calls.
    std::vector<qvhost::ParameterChanges> changes(kPatterns);
    for (int i = 0; i < kPatterns; ++i) {
        const double x = i / double(kPatterns);
        // Each pattern has its own values, with a point on the block's last sample. For i = 4, x
        // is 0.25 and the rate queue holds 0.25 at 0, 0.75 at 40 and 0.125 at 127.
        changes[i].add(kRateParamId, {{0, x}, {40, 1.0 - x}, {kBlock - 1, x * 0.5}});
        changes[i].add(kAmountParamId, {{0, 1.0 - x}, {i + 1, x}});
        changes[i].add(0x0BADF00D, {{0, x}});
    }
    const std::vector<float> in = noise(kBlock);
    std::vector<float> out(kBlock);
    std::deque<MonoBlock> blocks;  // stable addresses: each points into itself
    for (int i = 0; i < kPatterns; ++i) blocks.emplace_back(in.data(), out.data(), kBlock, changes[i].changes());

    for (bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        Processor p;
        if (active) p.prepare(44100.0);
        HeapCalls total;
        for (int round = 0; round < 50; ++round) {
            // A save and a load between rounds make the passes reconcile.
            (void)p.state();
            // Rates run over 2 to 6 and amounts over 0 to 0.6. As 5 and 7 share no factor, 35
            // rounds pass before a pair repeats, so each load brings values unlike the previous
            // ones.
            ASSERT_EQ(p.setState(blobOf(2.0f + round % 5, 0.1f * (round % 7))), Steinberg_kResultOk);
            (void)p.state();
            startCountingHeap();
            // Calls the overload that returns the result, which keeps test assertions out of the
            // counted stretch.
            for (MonoBlock& block : blocks) p.process(block.data);
            const HeapCalls calls = stopCountingHeap();
            total.allocations += calls.allocations;
            total.releases += calls.releases;
        }
        EXPECT_EQ(total.allocations, 0);
        EXPECT_EQ(total.releases, 0);
    }
}

TEST(ProcessorHeap, ActivationWithoutMemoryIsReportedAndTriedAgainLater)
{
    const std::vector<float> input = noise(256);
    Processor p;
    ASSERT_EQ(p.setupProcessing(48000.0), Steinberg_kResultOk);
    p.c()->activateBus(p.component(), Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, 1);
    p.c()->activateBus(p.component(), Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1);
    ASSERT_EQ(p.setActive(true), Steinberg_kResultOk);

    // Armed directly before the call, because the next allocation on this thread takes the
    // failure, whoever makes it.
    failNextAllocation();
    EXPECT_EQ(p.setActive(true), Steinberg_kOutOfMemory);
    // The earlier activation had succeeded, so silence here shows that the failed one did not
    // leave the old active state in place.
    const std::vector<float> silent = render(p, input, 64);
    for (float s : silent) ASSERT_EQ(s, 0.0f) << "not active without its block";

    ASSERT_EQ(p.setActive(true), Steinberg_kResultOk);
    // The failure was used up, so the retry gets its block. At the default amount of 0 the output
    // equals the input.
    EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
}

TEST(ProcessorHeap, StateOperationsWithoutMemoryRefuseAndChangeNothing)
{
    Processor p;
    ASSERT_EQ(p.setState(blobOf(4.0f, 1.0f)), Steinberg_kResultOk);

    // Created before the failure is armed, so the stream's own memory cannot use it up. The load
    // stream below follows the same order.
    qvhost::MemoryStream save;
    failNextAllocation();
    EXPECT_EQ(p.c()->getState(p.component(), save.stream()), Steinberg_kResultFalse);
    EXPECT_EQ(save.writes, 0);

    qvhost::MemoryStream load(blobOf(8.0f, 2.0f));
    failNextAllocation();
    EXPECT_EQ(p.c()->setState(p.component(), load.stream()), Steinberg_kResultFalse);
    // Reads back the values set at the start, not the 8 and 2 of the refused load.
    EXPECT_EQ(p.state(), blobOf(4.0f, 1.0f));
}

TEST(ProcessorHeap, EveryDelayBlockIsGivenBackWhateverTheHostsOrder)
{
    struct Row {
        const char* name;
        void (*steps)(Processor& p);
    };
    // Each step runs on an active processor that already holds a delay block, so a step that
    // forgets or replaces the block shows up in the totals.
    const Row rows[] = {
        {"initialize while active",
         [](Processor& p) { EXPECT_EQ(p.c()->initialize(p.component(), nullptr), Steinberg_kResultOk); }},
        {"terminate while active",
         [](Processor& p) { EXPECT_EQ(p.c()->terminate(p.component()), Steinberg_kResultOk); }},
        {"activated twice", [](Processor& p) { EXPECT_EQ(p.setActive(true), Steinberg_kResultOk); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Processor p;
        // The processor is created before the window and destroyed after it, so whatever is
        // allocated inside must also be released inside.
        startCountingHeap();
        p.prepare(48000.0);
        row.steps(p);
        p.setActive(false);
        p.c()->terminate(p.component());
        const HeapCalls calls = stopCountingHeap();
        // A lower bound only, since activating twice takes more than one block. It also keeps the
        // equality below from passing as zero against zero.
        EXPECT_GE(calls.allocations, 1);
        EXPECT_EQ(calls.releases, calls.allocations) << "blocks taken and not given back";
    }
}
