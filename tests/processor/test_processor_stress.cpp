// Automation on an audio thread while two other threads save and load the
// state thousands of times: every save writes its own stream, every saved
// blob is a pair of values that was really set, and the next locked pass
// brings everything back in step. The ThreadSanitizer build runs it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "host/session/memory_stream.h"
#include "host/session/parameter_changes.h"
#include "tests/processor/processor_record.h"
#include "tests/processor/test_values.h"

using namespace qvtest;

namespace {

constexpr int kAutomationPairs = 16;
constexpr int kLoadedPairs = 16;
constexpr int kStateRounds = 3000;
constexpr std::int32_t kBlock = 32;

float plainOf(std::size_t dataIndex, double normalized)
{
    const parameterData& record = parameterInData[dataIndex];
    return static_cast<float>(parameterAdjustPlain(record, parameterToPlain(record, normalized)));
}

}  // namespace

TEST(ProcessorStress, StateSavedAndLoadedWhileAutomationRuns)
{
    RecordedProcessor r;
    r.prepare(48000.0);

    // Automation sets Rate and Amount together, both in the lower part of
    // their ranges and every pair distinct in both values; loads use the upper
    // part. A blob mixing two pairs would therefore be seen.
    std::set<std::pair<float, float>> valid = {{3.0f, 0.0f}};
    std::vector<qvhost::ParameterChanges> automation(kAutomationPairs);
    for (int k = 0; k < kAutomationPairs; ++k) {
        const double x = 0.4 * k / kAutomationPairs;
        const std::int32_t offset = k % 2 == 0 ? 0 : 5;  // first pass or second pass
        automation[k].add(kRateParamId, {{offset, x}});
        automation[k].add(kAmountParamId, {{offset, x}});
        valid.insert({plainOf(0, x), plainOf(1, x)});
    }
    std::vector<std::pair<float, float>> loads;
    for (int j = 0; j < kLoadedPairs; ++j) {
        loads.emplace_back(6.0f + 0.25f * j, 1.0f + 0.0625f * j);
        valid.insert(loads.back());
    }
    ASSERT_EQ(valid.size(), 1u + kAutomationPairs + kLoadedPairs);

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> in(kBlock, 0.25f), out(kBlock);
        float* inChannel[1] = {in.data()};
        float* outChannel[1] = {out.data()};
        Steinberg_Vst_AudioBusBuffers inBus{1, 0, {inChannel}};
        Steinberg_Vst_AudioBusBuffers outBus{1, 0, {outChannel}};
        Steinberg_Vst_ProcessData data{};
        data.numSamples = kBlock;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        for (int k = 0; !stop.load() || blocks.load() < 1000; k = (k + 1) % kAutomationPairs) {
            data.inputParameterChanges = automation[k].changes();
            r.a()->process(r.audio(), &data);
            blocks.fetch_add(1);
        }
    });

    // A second thread saves at the same time, as a host saving from a worker
    // thread while its user interface saves too: each save writes one blob
    // into its own stream.
    std::vector<Blob> savedAside;
    int failuresAside = 0;
    std::thread saver([&] {
        savedAside.reserve(kStateRounds);
        for (int i = 0; i < kStateRounds; ++i) {
            qvhost::MemoryStream save;
            failuresAside += r.c()->getState(r.p, save.stream()) != Steinberg_kResultOk || save.writes != 1;
            savedAside.push_back(save.bytes);
        }
    });

    std::vector<Blob> saved;
    saved.reserve(kStateRounds);
    int failures = 0;
    for (int i = 0; i < kStateRounds; ++i) {
        qvhost::MemoryStream save;
        failures += r.c()->getState(r.p, save.stream()) != Steinberg_kResultOk || save.writes != 1;
        saved.push_back(save.bytes);
        if (i % 3 == 2) continue;  // some saves follow saves, not loads
        const auto& [rate, amount] = loads[static_cast<std::size_t>(i) % loads.size()];
        qvhost::MemoryStream load(blobOf(rate, amount));
        failures += r.c()->setState(r.p, load.stream()) != Steinberg_kResultOk;
    }
    saver.join();
    stop = true;
    audio.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(failuresAside, 0);

    saved.insert(saved.end(), savedAside.begin(), savedAside.end());
    for (const Blob& blob : saved) {
        ASSERT_EQ(blob.size(), 8u);
        bool found = false;
        for (const auto& [rate, amount] : valid) found = found || blob == blobOf(rate, amount);
        ASSERT_TRUE(found) << "a saved pair that was never set";
    }

    // The next pass that holds the lock leaves everything in step.
    Steinberg_Vst_ProcessData data{};
    ASSERT_EQ(r.a()->process(r.audio(), &data), Steinberg_kResultOk);
    EXPECT_EQ(r.p->processValues[0], r.p->sharedValues[0]);
    EXPECT_EQ(r.p->processValues[1], r.p->sharedValues[1]);
    EXPECT_TRUE(valid.count({r.p->sharedValues[0], r.p->sharedValues[1]}));
    EXPECT_TRUE(engineHolds(r.p->engine, r.p->processValues[0], r.p->processValues[1]));
    EXPECT_EQ(r.p->synced, 1);
    EXPECT_EQ(r.p->stateLoaded, 0);
    EXPECT_EQ(r.p->lock.load(), 0);
}

TEST(ProcessorStress, TwoSavesWaitingForTheLockEachWriteTheirOwnStream)
{
    using namespace std::chrono_literals;
    RecordedProcessor r;
    r.prepare();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        qvhost::MemoryStream first, second;
        Steinberg_tresult results[2] = {Steinberg_kResultFalse, Steinberg_kResultFalse};
        r.p->lock.store(1);  // as if the audio thread held it: both saves wait inside the call
        std::thread a([&] { results[0] = r.c()->getState(r.p, first.stream()); });
        std::this_thread::sleep_for(5ms);
        std::thread b([&] { results[1] = r.c()->getState(r.p, second.stream()); });
        std::this_thread::sleep_for(5ms);
        r.p->lock.store(0);
        a.join();
        b.join();
        for (int k = 0; k < 2; ++k) {
            const qvhost::MemoryStream& stream = k == 0 ? first : second;
            EXPECT_EQ(results[k], Steinberg_kResultOk) << "save " << k;
            EXPECT_EQ(stream.writes, 1) << "save " << k;
            EXPECT_EQ(stream.bytes, blobOf(3.0f, 0.0f)) << "save " << k;
        }
    }
}
