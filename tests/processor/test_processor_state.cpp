// State save and load seen from a host: the blob, what is refused, how the
// stream is used, and when loaded values reach the audio.
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "params/parameters.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

namespace {

// Tests here compare either saved bytes or rendered samples. The audio tests run two processors
// over the same noise, one given a state and one given the same values as automation points, and
// take -1 from firstDifference to mean equal output. To land a load inside a running process call,
// one test swaps the count function of a change list for one that starts a thread. That thread is
// steered through three file-level variables: the target is set before the call, and the thread is
// joined before its result is read.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Output of `blocks` blocks of 128 samples at 48000 Hz, the first block
// carrying `firstBlock` as its parameter changes.
std::vector<float> renderAfter(Processor& p, const std::vector<float>& input,
                               const std::vector<std::pair<Steinberg_Vst_ParamID, double>>& firstBlock)
{
    // Each call takes 128 samples, so the input must hold a whole, non-zero number of blocks; the
    // 1024 samples used here make eight. Later calls get no change list, so any lasting effect
    // comes from what the processor kept.
    qvhost::ParameterChanges changes;
    for (const auto& [id, value] : firstBlock) changes.add(id, {{0, value}});
    std::vector<float> out(input.size());
    p.process(input.data(), out.data(), 128, changes.changes());
    for (std::size_t at = 128; at < input.size(); at += 128) p.process(input.data() + at, out.data() + at, 128);
    return out;
}

// A change list holding nothing that, when the processor first asks for its
// count (in the first pass), has another thread load a state: the load
// lands while the call is under way.
Processor* loadTarget = nullptr;
// Must be joined before it is assigned again or destroyed, since a thread still joinable then ends
// the program.
std::thread loader;
// Starts as a failure, so a load that never ran cannot pass for a successful one.
Steinberg_tresult loadResult = Steinberg_kResultFalse;

Steinberg_int32 SMTG_STDCALL countStartingALoad(void*)
{
    // The exchange clears the target, so a second count request finds null and starts no further
    // thread.
    if (Processor* p = std::exchange(loadTarget, nullptr))
        loader = std::thread([p] { loadResult = p->setState(blobOf(10.0f, 2.0f)); });
    // A count of zero makes the list look empty, so only the loaded state can change the values.
    return 0;
}

}  // namespace

TEST(ProcessorState, InitialBlobIsRateThreeAmountZero)
{
    Processor p;
    // 3.0f has the bits 0x40400000, which gives 00 00 40 40 with the lowest byte first; the four
    // zero bytes are Amount 0.0f.
    EXPECT_EQ(p.state(), (Blob{0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00}));
}

TEST(ProcessorState, SavedLoadedAndSavedAgainGivesTheSameBytes)
{
    Processor first;
    ASSERT_EQ(first.setState(blobOf(6.5f, 1.25f)), Steinberg_kResultOk);
    const Blob saved = first.state();
    Processor second;
    ASSERT_EQ(second.setState(saved), Steinberg_kResultOk);
    EXPECT_EQ(second.state(), saved);
    // Without this check, two processors that made the same mistake would still agree with each
    // other.
    EXPECT_EQ(saved, blobOf(6.5f, 1.25f));
}

TEST(ProcessorState, LoadedValuesAreRoundedAndClampedOnlyNaNIsRefused)
{
    struct Row {
        float rate, amount;            // loaded
        float savedRate, savedAmount;  // written back
    };
    // Rate is held to 1..10 and Amount to 0..2, so 0.5 loads as 1 and 5 as 2, and infinities land
    // on the nearest end. Negative zero is in range and keeps its sign bit, which the byte
    // comparison would notice if lost.
    const Row rows[] = {
        {0.5f, 5.0f, 1.0f, 2.0f},     {kInf, -kInf, 10.0f, 0.0f}, {-kInf, kInf, 1.0f, 2.0f},
        {10.5f, -0.0f, 10.0f, -0.0f}, {1.0f, 2.0f, 1.0f, 2.0f},   {7.25f, 0.6f, 7.25f, 0.6f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(bitsOf(r.rate) + ", " + bitsOf(r.amount));
        Processor p;
        ASSERT_EQ(p.setState(blobOf(r.rate, r.amount)), Steinberg_kResultOk);
        EXPECT_EQ(p.state(), blobOf(r.savedRate, r.savedAmount));
    }
}

TEST(ProcessorState, WrongLengthsAndNaNsAreRefusedAndChangeNothing)
{
    std::vector<std::pair<std::string, Blob>> rows;
    // Shorter blobs are cut and longer ones padded with zeros. The 9 and 16 byte blobs therefore
    // begin with a valid pair, and only their length can be the ground for refusal.
    for (std::size_t length : {0, 4, 7, 9, 16}) {
        Blob b = blobOf(9.0f, 1.0f);
        b.resize(length, 0);
        rows.emplace_back(std::to_string(length) + " bytes", b);
    }
    rows.emplace_back("NaN Rate", blobOf(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    // These bits lie one above those of negative infinity, 0xFF800000, which is accepted and
    // clamped; this pattern is a NaN and is not.
    rows.emplace_back("NaN Amount", blobOf(9.0f, std::bit_cast<float>(0xFF800001u)));
    for (const auto& [name, blob] : rows) {
        SCOPED_TRACE(name);
        Processor p;
        // Values other than the initial 3 and 0 tell an untouched state from one reset to its
        // defaults.
        ASSERT_EQ(p.setState(blobOf(4.0f, 0.5f)), Steinberg_kResultOk);
        EXPECT_EQ(p.setState(blob), Steinberg_kResultFalse);
        EXPECT_EQ(p.state(), blobOf(4.0f, 0.5f));
    }
}

TEST(ProcessorState, LoadReadsFromTheStartAndSaveWritesAtThePosition)
{
    Processor p;
    // The stream starts at its beginning, inside the blob, at its end and far beyond it; each load
    // must still find all eight bytes.
    for (std::int64_t start : {0, 5, 8, 100}) {
        SCOPED_TRACE(start);
        qvhost::MemoryStream in(blobOf(2.0f, 1.5f), start);
        ASSERT_EQ(p.c()->setState(p.component(), in.stream()), Steinberg_kResultOk);
        EXPECT_EQ(in.reads, 1) << "an 8-byte blob takes one read";
    }
    Blob existing{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Writing at position 3 replaces the bytes 4 to 11 and leaves the last one, 12, in place. The
    // position ends at 3 + 8 = 11.
    qvhost::MemoryStream out(existing, 3);
    ASSERT_EQ(p.c()->getState(p.component(), out.stream()), Steinberg_kResultOk);
    Blob expected{1, 2, 3};
    const Blob blob = blobOf(2.0f, 1.5f);
    expected.insert(expected.end(), blob.begin(), blob.end());
    expected.push_back(12);
    EXPECT_EQ(out.bytes, expected);
    EXPECT_EQ(out.position, 11);
    EXPECT_EQ(out.addRefs + out.releases, 0) << "a lent stream is not counted";
}

TEST(ProcessorState, LoadedValuesReachTheAudioInTheNextProcessCall)
{
    const std::vector<float> input = noise(1024, 3);
    Processor loaded;
    loaded.prepare(48000.0);
    ASSERT_EQ(loaded.setState(blobOf(10.0f, 2.0f)), Steinberg_kResultOk);
    Processor automated;  // the same values as points at offset 0 of the first block
    automated.prepare(48000.0);
    Processor untouched;
    untouched.prepare(48000.0);

    const std::vector<float> fromState = renderAfter(loaded, input, {});
    EXPECT_EQ(firstDifference(fromState, renderAfter(automated, input, {{kRateParamId, 1.0}, {kAmountParamId, 1.0}})),
              -1);
    // Guards the comparison above: if neither the state nor the points had any effect, those two
    // outputs would match as well.
    EXPECT_NE(firstDifference(fromState, renderAfter(untouched, input, {})), -1);
}

TEST(ProcessorState, APointAtOffsetZeroWinsOverTheLoadedValue)
{
    const std::vector<float> input = noise(1024, 4);
    Processor loaded;
    loaded.prepare(48000.0);
    ASSERT_EQ(loaded.setState(blobOf(10.0f, 2.0f)), Steinberg_kResultOk);
    Processor automated;
    automated.prepare(48000.0);

    const std::vector<float> out = renderAfter(loaded, input, {{kRateParamId, 0.0}});
    // Rate comes from the point, where normalized 0 is plain 1, while Amount has no point and must
    // still come from the load, where 2 is normalized 1.
    EXPECT_EQ(firstDifference(out, renderAfter(automated, input, {{kRateParamId, 0.0}, {kAmountParamId, 1.0}})), -1);
    // The point also replaces the loaded Rate of 10 in what is saved.
    EXPECT_EQ(loaded.state(), blobOf(1.0f, 2.0f));
}

TEST(ProcessorState, AStateLoadedDuringACallWithoutChangesReachesTheAudioFromTheNextBlock)
{
    constexpr std::int32_t kBlock = 128;
    const std::vector<float> input = noise(8 * kBlock, 5);
    Processor loaded;
    loaded.prepare(48000.0);
    Processor automated;  // the loaded values as points at offset 0 of the next block
    automated.prepare(48000.0);
    qvhost::ParameterChanges none;
    qvhost::ParameterChanges loading;
    // Only this copy of the function table is altered, so the other change lists keep their normal
    // count function. The copy must live as long as the list is used.
    Steinberg_Vst_IParameterChangesVtbl spy = *loading.lpVtbl;
    spy.getParameterCount = countStartingALoad;
    loading.lpVtbl = &spy;
    qvhost::ParameterChanges loadedValues;
    loadedValues.add(kRateParamId, {{0, 1.0}});
    loadedValues.add(kAmountParamId, {{0, 1.0}});

    std::vector<float> fromState(input.size()), fromPoints(input.size());
    for (std::int32_t k = 0; k < 8; ++k) {
        const std::size_t at = static_cast<std::size_t>(k * kBlock);
        // Armed for the third block only, after two blocks have run with the initial values.
        if (k == 2) loadTarget = &loaded;
        loaded.process(input.data() + at, fromState.data() + at, kBlock, k == 2 ? loading.changes() : none.changes());
        // Joining here makes sure the load is finished before block 3 starts and its result can be
        // read without a race.
        if (loader.joinable()) loader.join();
        // The reference gets its points at block 3, sample 384. Block 2, during which the load
        // arrives, must therefore still sound with the old values.
        automated.process(input.data() + at, fromPoints.data() + at, kBlock,
                          k == 3 ? loadedValues.changes() : none.changes());
    }
    EXPECT_EQ(loadResult, Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(fromState, fromPoints), -1);
}
