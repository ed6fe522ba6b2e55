// Every refusal of the processor's failure tables: the result, nothing
// written into the host's records or streams, and every byte of the
// processor's record as it was.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "host/session/memory_stream.h"
#include "tests/processor/processor_record.h"
#include "tests/processor/test_values.h"
#include "tests/support/plugin_bundle.h"  // marked(), untouched()

using namespace qvtest;

namespace {

Steinberg_FUnknown* someContext()
{
    // All entries of this table are null, so the context serves only as a pointer to store and
    // compare; a call through it would crash. Both objects are static and outlive every processor
    // that keeps the pointer.
    static const Steinberg_FUnknownVtbl vtbl{};
    static Steinberg_FUnknown context{&vtbl};
    return &context;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Sign bit set, exponent all ones and the quiet bit set: a NaN that a check for one particular bit
// pattern would miss.
const float kNegativeNaN = std::bit_cast<float>(0xFFC00001u);
// Exponent all ones, quiet bit clear and a nonzero fraction make this signalling. With a zero
// fraction the same exponent would be infinity.
const float kSignallingNaN = std::bit_cast<float>(0x7F800001u);

// One row of the refusal table. The helpers below build rows whose lambdas capture by value,
// because a row is run long after the helper that made it has returned.
struct Refusal {
    std::string name;
    Steinberg_tresult result;
    // Runs the refused operation; returns its result and sets `untouched` to
    // whether the host's record or stream stayed as given.
    std::function<Steinberg_tresult(RecordedProcessor&, bool& hostSideUntouched)> call;
};

Refusal busInfo(Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir, Steinberg_int32 index)
{
    return {"getBusInfo " + std::to_string(type) + "/" + std::to_string(dir) + "/" + std::to_string(index),
            Steinberg_kInvalidArgument, [=](RecordedProcessor& r, bool& clean) {
                // The record is filled with a known pattern first, so that even a partial write
                // before the refusal is noticed.
                auto info = marked<Steinberg_Vst_BusInfo>();
                const Steinberg_tresult result = r.c()->getBusInfo(r.p, type, dir, index, &info);
                clean = untouched(info);
                return result;
            }};
}

Refusal activateBus(Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir, Steinberg_int32 index)
{
    return {"activateBus " + std::to_string(type) + "/" + std::to_string(dir) + "/" + std::to_string(index),
            Steinberg_kInvalidArgument, [=](RecordedProcessor& r, bool& clean) {
                // No host record is passed, so there is nothing to compare. The call asks for the
                // bus to be switched off because prepare leaves both on: if it were wrongly
                // accepted, the snapshot would differ.
                clean = true;
                return r.c()->activateBus(r.p, type, dir, index, 0);
            }};
}

Refusal busArrangement(Steinberg_Vst_BusDirection dir, Steinberg_int32 index)
{
    return {"getBusArrangement " + std::to_string(dir) + "/" + std::to_string(index), Steinberg_kInvalidArgument,
            [=](RecordedProcessor& r, bool& clean) {
                auto arr = marked<Steinberg_Vst_SpeakerArrangement>();
                const Steinberg_tresult result = r.a()->getBusArrangement(r.audio(), dir, index, &arr);
                clean = untouched(arr);
                return result;
            }};
}

Refusal arrangements(const char* name, Steinberg_Vst_SpeakerArrangement in, Steinberg_int32 numIns,
                     Steinberg_Vst_SpeakerArrangement out, Steinberg_int32 numOuts, Steinberg_tresult result)
{
    // The interface takes pointers to non-const arrangements, so the lambda is mutable and hands
    // out its own copies. Each points at a single element, so no row may pass a count above 1.
    return {std::string("setBusArrangements ") + name, result, [=](RecordedProcessor& r, bool& clean) mutable {
                clean = true;
                return r.a()->setBusArrangements(r.audio(), &in, numIns, &out, numOuts);
            }};
}

// setState from a stream prepared by `setUp`; the stream must see no write.
Refusal setState(std::string name, std::vector<unsigned char> bytes,
                 std::function<void(qvhost::MemoryStream&)> setUp = {})
{
    return {"setState " + name, Steinberg_kResultFalse, [=](RecordedProcessor& r, bool& clean) {
                // The stream is built when the row runs, and setUp then adds the fault. An empty
                // setUp leaves an ordinary stream, for the rows where the bytes themselves are the
                // reason for refusal.
                qvhost::MemoryStream stream(bytes);
                if (setUp) setUp(stream);
                const Steinberg_tresult result = r.c()->setState(r.p, stream.stream());
                // The reference counts are checked too: the processor only borrows the stream for
                // the call and must not keep or release it.
                clean = stream.writes == 0 && stream.bytes == bytes && stream.addRefs == 0 && stream.releases == 0;
                return result;
            }};
}

Refusal setupProcessing(std::string name, double rate)
{
    return {"setupProcessing at " + name, Steinberg_kInvalidArgument, [=](RecordedProcessor& r, bool& clean) {
                Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 512, rate};
                const Steinberg_Vst_ProcessSetup given = setup;
                const Steinberg_tresult result = r.a()->setupProcessing(r.audio(), &setup);
                // Comparing bytes matters for the NaN row, where == on the rate would report a
                // change although nothing was written.
                clean = std::memcmp(&setup, &given, sizeof setup) == 0;
                return result;
            }};
}

std::vector<Refusal> refusals()
{
    // Bus rows spoil one argument at a time: the media type, the direction, an index past the
    // single bus, or a negative index. The stream rows with a fault carry values that would
    // otherwise load, and the NaN rows spoil one value each, so a refusal can be traced to one
    // cause.
    std::vector<Refusal> rows = {
        {"initialize while initialized", Steinberg_kResultFalse,
         [](RecordedProcessor& r, bool& clean) {
             clean = true;
             return r.c()->initialize(r.p, someContext());
         }},
        {"getControllerClassId into null", Steinberg_kResultFalse,
         [](RecordedProcessor& r, bool& clean) {
             clean = true;
             return r.c()->getControllerClassId(r.p, nullptr);
         }},
        busInfo(Steinberg_Vst_kEvent, Steinberg_Vst_kInput, 0),
        busInfo(Steinberg_Vst_kAudio, 2, 0),
        busInfo(Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 1),
        busInfo(Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, -1),
        activateBus(Steinberg_Vst_kEvent, Steinberg_Vst_kOutput, 0),
        activateBus(Steinberg_Vst_kAudio, -1, 0),
        activateBus(Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 1),
        activateBus(Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, -1),
        busArrangement(2, 0),
        busArrangement(Steinberg_Vst_kInput, 1),
        busArrangement(Steinberg_Vst_kOutput, -1),
        arrangements("stereo out", Steinberg_Vst_kSpeakerM, 1, Steinberg_Vst_kStereo, 1, Steinberg_kResultFalse),
        arrangements("no buses", Steinberg_Vst_kSpeakerM, 0, Steinberg_Vst_kSpeakerM, 0, Steinberg_kResultFalse),
        arrangements("negative count", Steinberg_Vst_kSpeakerM, -1, Steinberg_Vst_kSpeakerM, 1,
                     Steinberg_kInvalidArgument),
        {"getState into null", Steinberg_kResultFalse,
         [](RecordedProcessor& r, bool& clean) {
             clean = true;
             return r.c()->getState(r.p, nullptr);
         }},
        {"setState from null", Steinberg_kResultFalse,
         [](RecordedProcessor& r, bool& clean) {
             clean = true;
             return r.c()->setState(r.p, nullptr);
         }},
        setState("whose seek fails", blobOf(5.0f, 1.0f), [](qvhost::MemoryStream& s) { s.failSeek = true; }),
        setState("whose tell fails", blobOf(5.0f, 1.0f), [](qvhost::MemoryStream& s) { s.failTell = true; }),
        setState("with a short read", blobOf(5.0f, 1.0f), [](qvhost::MemoryStream& s) { s.readLimit = 4; }),
        setState("whose read reports no count", blobOf(5.0f, 1.0f),
                 [](qvhost::MemoryStream& s) { s.reportNoCount = true; }),
        setState("that claims 2^62 bytes", blobOf(5.0f, 1.0f),
                 [](qvhost::MemoryStream& s) { s.claimedExtra = std::int64_t{1} << 62; }),
        setState("with a NaN Rate", blobOf(kNaN, 1.0f)),
        setState("with a NaN Amount", blobOf(5.0f, kNaN)),
        setState("with a negative NaN", blobOf(kNegativeNaN, 1.0f)),
        setState("with a signalling NaN", blobOf(5.0f, kSignallingNaN)),
    };
    for (const auto& [name, rate] : kRefusedSampleRates) rows.push_back(setupProcessing(name, rate));
    // A state of two floats is 8 bytes, so these lengths lie on both sides of it: nothing, one
    // float, one byte short, one byte over and double. The longer ones still begin with two valid
    // values, so only the length can get them refused.
    for (std::size_t length : {0, 4, 7, 9, 16}) {
        std::vector<unsigned char> bytes = blobOf(5.0f, 1.0f);
        bytes.resize(length, 0);
        rows.push_back(setState("of " + std::to_string(length) + " bytes", bytes));
    }
    return rows;
}

}  // namespace

TEST(ProcessorRefusals, LeaveTheProcessorAndTheHostsRecordsUnchanged)
{
    for (const Refusal& row : refusals()) {
        SCOPED_TRACE(row.name);
        // Each row gets its own processor, so a row that does alter the record cannot disturb the
        // rows after it.
        RecordedProcessor r;
        r.prepare(48000.0, someContext());
        // A loaded state not yet taken over, so that flags and values differ
        // from their starting values.
        qvhost::MemoryStream loaded(blobOf(7.0f, 1.5f));
        ASSERT_EQ(r.c()->setState(r.p, loaded.stream()), Steinberg_kResultOk);

        // The snapshot is taken after the load, with synced at 0, stateLoaded at 1 and shared
        // values of 7.0 and 1.5. A refusal that reset any of them to its starting value would be
        // seen.
        const std::vector<unsigned char> before = r.snapshot();
        // Starts as false so that a row which forgets to report on the host's side fails.
        bool hostSideUntouched = false;
        EXPECT_EQ(row.call(r, hostSideUntouched), row.result);
        EXPECT_TRUE(hostSideUntouched);
        EXPECT_TRUE(before == r.snapshot()) << "the record changed";
    }
}

TEST(ProcessorRefusals, AFailedStateWriteOnlyClearsSynced)
{
    for (bool shortWrite : {true, false}) {
        SCOPED_TRACE(shortWrite ? "short write" : "no count reported");
        RecordedProcessor r;
        r.prepare();
        qvhost::MemoryStream stream;
        // A write limit of 4 accepts only half of the 8 bytes. In the other case the stream
        // reports no count, which must not be taken for success.
        if (shortWrite)
            stream.writeLimit = 4;
        else
            stream.reportNoCount = true;

        const std::vector<unsigned char> before = r.snapshot();
        EXPECT_EQ(r.c()->getState(r.p, stream.stream()), Steinberg_kResultFalse);
        EXPECT_EQ(stream.writes, 1) << "no second write";
        // The clearing is not undone when the write fails. That does no harm: the next pass that
        // gets the lock brings the values in step and sets synced again.
        EXPECT_EQ(r.p->synced, 0);
        // Apart from synced, nothing changed.
        r.p->synced = 1;
        // The snapshot includes the lock, so this also proves that a failed save releases it.
        // Otherwise later passes could not take it.
        EXPECT_TRUE(before == r.snapshot());
    }
}
