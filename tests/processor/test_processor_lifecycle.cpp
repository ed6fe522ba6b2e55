// The processor's lifecycle as a host sees it: initialize and terminate,
// buses, arrangements, sample sizes, activation. Refusals and what they leave
// unchanged inside the record are in test_processor_refusals.cpp.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "tests/processor/processor_host.h"
#include "tests/processor/test_values.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

constexpr QvTuid kControllerCid = qvTuidFromText("461B91DD-1FB6-4AA9-B1B5-846A929E886E");

// Some host context; the processor must neither call nor count it.
Steinberg_FUnknown* someContext()
{
    static const Steinberg_FUnknownVtbl vtbl{};  // null slots: a call would crash
    static Steinberg_FUnknown context{&vtbl};
    return &context;
}

// Tests bit patterns, so negative zero does not count as silence. An empty vector passes.
bool allZero(const std::vector<float>& v)
{
    for (float s : v)
        if (std::bit_cast<std::uint32_t>(s) != 0) return false;
    return true;
}

}  // namespace

// Follows one processor through both kinds of context. A null one can be given repeatedly, whereas
// after a real one further calls are refused until terminate.
TEST(ProcessorLifecycle, InitializeOnceUntilTerminateThenAgainWithDefaults)
{
    Processor p;  // initialized with a null context: not counted as initialized
    EXPECT_EQ(p.c()->initialize(p.component(), nullptr), Steinberg_kResultOk);
    EXPECT_EQ(p.c()->initialize(p.component(), someContext()), Steinberg_kResultOk);
    // Values other than the defaults, so that the checks below can tell kept values from reset
    // ones.
    ASSERT_EQ(p.setState(blobOf(5.0f, 1.0f)), Steinberg_kResultOk);

    EXPECT_EQ(p.c()->initialize(p.component(), someContext()), Steinberg_kResultFalse);
    EXPECT_EQ(p.state(), blobOf(5.0f, 1.0f)) << "a refused initialize keeps the values";

    EXPECT_EQ(p.c()->terminate(p.component()), Steinberg_kResultOk);
    EXPECT_EQ(p.c()->initialize(p.component(), someContext()), Steinberg_kResultOk);
    // Initialize has replaced 5 and 1 with the defaults of 3 Hz and 0 semitones.
    EXPECT_EQ(p.state(), blobOf(3.0f, 0.0f));
    // The two references are the component and audio pointers that the Processor helper holds. A
    // third would mean that a query or an initialize had kept one.
    EXPECT_EQ(countOf(p.component()), 2u) << "the context is not counted; the processor is held twice";
}

TEST(ProcessorLifecycle, ControllerClassId)
{
    Processor p;
    char id[16];
    // Filling the buffer first keeps leftover stack contents from passing for an answer. The id is
    // 16 raw bytes without a terminator, hence memcmp.
    std::memset(id, kMarker, sizeof id);
    ASSERT_EQ(p.c()->getControllerClassId(p.component(), id), Steinberg_kResultOk);
    EXPECT_EQ(std::memcmp(id, kControllerCid.bytes, 16), 0);
}

TEST(ProcessorLifecycle, BusCounts)
{
    struct Row {
        Steinberg_Vst_MediaType type;
        Steinberg_Vst_BusDirection dir;
        Steinberg_int32 count;
    };
    // Besides the real pairs, the rows try directions 2 and -1 and media type 2, which do not
    // exist. The call returns a count and not a result code, so the answer for them is 0.
    const Row rows[] = {
        {Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 1},
        {Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 1},
        {Steinberg_Vst_kEvent, Steinberg_Vst_kInput, 0},
        {Steinberg_Vst_kEvent, Steinberg_Vst_kOutput, 0},
        {Steinberg_Vst_kAudio, 2, 0},
        {Steinberg_Vst_kAudio, -1, 0},
        {2, Steinberg_Vst_kInput, 0},
    };
    Processor p;
    for (const Row& r : rows)
        EXPECT_EQ(p.c()->getBusCount(p.component(), r.type, r.dir), r.count) << "type " << r.type << " dir " << r.dir;
}

TEST(ProcessorLifecycle, BusInfoIsCopiedWhole)
{
    Processor p;
    for (Steinberg_Vst_BusDirection dir : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
        SCOPED_TRACE(dir);
        auto info = marked<Steinberg_Vst_BusInfo>();
        ASSERT_EQ(p.c()->getBusInfo(p.component(), Steinberg_Vst_kAudio, dir, 0, &info), Steinberg_kResultOk);
        EXPECT_EQ(info.mediaType, Steinberg_Vst_kAudio);
        EXPECT_EQ(info.direction, dir);
        EXPECT_EQ(info.channelCount, 1);
        EXPECT_EQ(info.busType, Steinberg_Vst_kMain);
        EXPECT_EQ(info.flags, Steinberg_Vst_kDefaultActive);
        const std::u16string name = dir == Steinberg_Vst_kInput ? u"Input" : u"Output";
        // The conversion stops at the first zero unit, so it proves the text but nothing about the
        // rest of the array.
        EXPECT_EQ(std::u16string(info.name), name);
        // The units after the name must be zero as well: 5 to 127 for "Input", 6 to 127 for
        // "Output".
        for (std::size_t i = name.size(); i < 128; ++i) ASSERT_EQ(info.name[i], 0) << "name unit " << i;
    }
}

TEST(ProcessorLifecycle, OnlyOneMonoInAndOneMonoOutAreAccepted)
{
    Steinberg_Vst_SpeakerArrangement mono = Steinberg_Vst_kSpeakerM;
    Steinberg_Vst_SpeakerArrangement stereo = Steinberg_Vst_kStereo;
    // Two buses that are each mono, so in the rows using this pair only the number of buses can be
    // the reason for refusal.
    Steinberg_Vst_SpeakerArrangement monoPair[2] = {Steinberg_Vst_kSpeakerM, Steinberg_Vst_kSpeakerM};
    struct Row {
        const char* name;
        Steinberg_Vst_SpeakerArrangement* in;
        Steinberg_int32 numIns;
        Steinberg_Vst_SpeakerArrangement* out;
        Steinberg_int32 numOuts;
        Steinberg_tresult result;
    };
    // A well-formed but unsupported layout gives kResultFalse, while a negative count is an
    // invalid argument. The same processor takes all rows in turn.
    const Row rows[] = {
        {"mono to mono", &mono, 1, &mono, 1, Steinberg_kResultTrue},
        {"mono to stereo", &mono, 1, &stereo, 1, Steinberg_kResultFalse},
        {"stereo to mono", &stereo, 1, &mono, 1, Steinberg_kResultFalse},
        {"two inputs", monoPair, 2, &mono, 1, Steinberg_kResultFalse},
        {"two outputs", &mono, 1, monoPair, 2, Steinberg_kResultFalse},
        {"no buses", nullptr, 0, nullptr, 0, Steinberg_kResultFalse},
        {"negative input count", &mono, -1, &mono, 1, Steinberg_kInvalidArgument},
        {"negative output count", &mono, 1, &mono, -1, Steinberg_kInvalidArgument},
    };
    Processor p;
    for (const Row& r : rows)
        EXPECT_EQ(p.a()->setBusArrangements(p.audio(), r.in, r.numIns, r.out, r.numOuts), r.result) << r.name;

    // Asked after the refusals, so this also shows that none of them changed the arrangement. The
    // filled-in pattern makes a call that writes nothing fail.
    for (Steinberg_Vst_BusDirection dir : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
        Steinberg_Vst_SpeakerArrangement arr = 0xA5A5A5A5A5A5A5A5ull;
        EXPECT_EQ(p.a()->getBusArrangement(p.audio(), dir, 0, &arr), Steinberg_kResultOk);
        EXPECT_EQ(arr, Steinberg_Vst_kSpeakerM) << "direction " << dir;
    }
}

TEST(ProcessorLifecycle, ThirtyTwoBitSamplesOnlyAndNothingElseImplemented)
{
    Processor p;
    EXPECT_EQ(p.a()->canProcessSampleSize(p.audio(), Steinberg_Vst_kSample32), Steinberg_kResultTrue);
    // The enumerator is converted explicitly because the elements of a braced list in a range-for
    // must share one type.
    for (Steinberg_int32 size : {Steinberg_int32{Steinberg_Vst_kSample64}, 2, -1})
        EXPECT_EQ(p.a()->canProcessSampleSize(p.audio(), size), Steinberg_kNotImplemented) << size;
    EXPECT_EQ(p.a()->setProcessing(p.audio(), 1), Steinberg_kNotImplemented);
    EXPECT_EQ(p.a()->setProcessing(p.audio(), 0), Steinberg_kNotImplemented);
    EXPECT_EQ(p.c()->setIoMode(p.component(), 0), Steinberg_kNotImplemented);
    // Marked beforehand, so the check below can tell that a call which reports not implemented
    // wrote to neither struct.
    auto in = marked<Steinberg_Vst_RoutingInfo>();
    auto out = marked<Steinberg_Vst_RoutingInfo>();
    EXPECT_EQ(p.c()->getRoutingInfo(p.component(), &in, &out), Steinberg_kNotImplemented);
    EXPECT_TRUE(untouched(in) && untouched(out));
    EXPECT_EQ(p.a()->getLatencySamples(p.audio()), 0u);
    EXPECT_EQ(p.a()->getTailSamples(p.audio()), Steinberg_Vst_kNoTail);

    void* requirements = nullptr;
    // A successful query adds a reference, which the release at the end of the test gives back.
    ASSERT_EQ(table<Steinberg_FUnknown>(p.component())
                  ->queryInterface(p.component(), Steinberg_Vst_IProcessContextRequirements_iid.bytes, &requirements),
              Steinberg_kResultOk);
    EXPECT_EQ(
        table<Steinberg_Vst_IProcessContextRequirements>(requirements)->getProcessContextRequirements(requirements),
        0u);
    table<Steinberg_FUnknown>(requirements)->release(requirements);
}

// Covers all four combinations of the two bus flags. A single inactive bus is enough to silence
// the output.
TEST(ProcessorLifecycle, AudioFlowsOnlyWithBothBusesActive)
{
    const std::vector<float> input = noise(256);
    struct Row {
        bool inputBus;
        bool outputBus;
        bool flows;
    };
    for (const Row& r :
         {Row{true, true, true}, Row{true, false, false}, Row{false, true, false}, Row{false, false, false}}) {
        SCOPED_TRACE(std::string("input ") + (r.inputBus ? "on" : "off") + ", output " + (r.outputBus ? "on" : "off"));
        Processor p;
        // The flags are set before activation inside prepare, which is the point where they take
        // effect.
        p.prepare(48000.0, r.inputBus, r.outputBus);
        const std::vector<float> out = render(p, input, 64);
        // Amount 0 by default: the engine passes the input through unchanged.
        if (r.flows)
            EXPECT_EQ(firstDifference(out, input), -1);
        else
            EXPECT_TRUE(allZero(out));
    }
}

// Switching a bus only records the flag; audio goes on as before until setActive(true) reads it.
// The test goes through this once for switching off and once for switching on.
TEST(ProcessorLifecycle, BusFlagsTakeEffectAtTheNextActivation)
{
    const std::vector<float> input = noise(64);
    Processor p;
    p.prepare(44100.0);
    ASSERT_EQ(p.c()->activateBus(p.component(), Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 0),
              Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(render(p, input, 64), input), -1) << "still active until setActive";
    // Activates again without deactivating first, which is enough to pick up the new flag.
    ASSERT_EQ(p.setActive(true), Steinberg_kResultOk);
    EXPECT_TRUE(allZero(render(p, input, 64)));
    ASSERT_EQ(p.c()->activateBus(p.component(), Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1),
              Steinberg_kResultOk);
    ASSERT_EQ(p.setActive(true), Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
}

// Walks through repeated and out-of-order activation calls. Each is accepted, and the rendered
// audio tells which state the processor is really in.
TEST(ProcessorLifecycle, SetActiveSequences)
{
    const std::vector<float> input = noise(64);
    Processor p;
    // Comes before any setup, so there is no rate and no delay block yet.
    EXPECT_EQ(p.setActive(false), Steinberg_kResultOk) << "never activated";
    p.prepare(48000.0);
    // Repeated activation prepares from scratch; sanitizer builds see a leaked block.
    EXPECT_EQ(p.setActive(true), Steinberg_kResultOk);
    EXPECT_EQ(p.setActive(true), Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
    EXPECT_EQ(p.setActive(false), Steinberg_kResultOk);
    // Process calls on an inactive processor still succeed, which render asserts for each block,
    // but they write zeros.
    EXPECT_TRUE(allZero(render(p, input, 64)));
    EXPECT_EQ(p.setActive(false), Steinberg_kResultOk);
    // No new setupProcessing is needed, as the rate and bus flags outlast a deactivation.
    EXPECT_EQ(p.setActive(true), Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
}

// Works on the raw interfaces because the Processor helper would deactivate and terminate in its
// destructor, hiding the case under test.
TEST(ProcessorLifecycle, ReleaseWithoutDeactivationGivesTheBlockBack)
{
    // Sanitizer builds report a leak if the last release keeps the block.
    void* component = create(kProcessorCid, Steinberg_Vst_IComponent_iid);
    ASSERT_NE(component, nullptr);
    auto c = table<Steinberg_Vst_IComponent>(component);
    ASSERT_EQ(c->initialize(component, nullptr), Steinberg_kResultOk);
    c->activateBus(component, Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, 1);
    c->activateBus(component, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1);
    void* audio = nullptr;
    ASSERT_EQ(c->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio), Steinberg_kResultOk);
    Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 512, 48000.0};
    ASSERT_EQ(table<Steinberg_Vst_IAudioProcessor>(audio)->setupProcessing(audio, &setup), Steinberg_kResultOk);
    // Drops the audio interface's reference now, so that the component's reference is the last one
    // when it is released below.
    table<Steinberg_Vst_IAudioProcessor>(audio)->release(audio);
    ASSERT_EQ(c->setActive(component, 1), Steinberg_kResultOk);
    // A count of 0 shows that this release destroyed the object while it was still active.
    EXPECT_EQ(c->release(component), 0u);
}

// Tries each refused rate twice, before the first activation and while active, and then compares
// the audio with a processor that never saw a bad rate.
TEST(ProcessorLifecycle, ASampleRateThatIsNotFiniteAndPositiveIsRefusedAndNotKept)
{
    const std::vector<float> input = noise(512);
    Processor reference;
    reference.prepare(48000.0);
    // An amount other than 0 is essential here: at the default the output equals the input
    // whatever the rate, and a wrong rate would go unnoticed.
    ASSERT_EQ(reference.setState(blobOf(7.0f, 1.5f)), Steinberg_kResultOk);
    const std::vector<float> expected = render(reference, input, 128);

    for (const auto& [name, rate] : kRefusedSampleRates) {
        SCOPED_TRACE(name);
        Processor p;
        ASSERT_EQ(p.setupProcessing(48000.0), Steinberg_kResultOk);
        EXPECT_EQ(p.setupProcessing(rate), Steinberg_kInvalidArgument);
        // Sets 48000 again, so the refusal that follows meets a processor that is running at a
        // valid rate.
        p.prepare(48000.0);
        EXPECT_EQ(p.setupProcessing(rate), Steinberg_kInvalidArgument);
        // Activates from the stored rate without another setup. Had the refused value been stored,
        // this call or the comparison below would fail.
        ASSERT_EQ(p.setActive(true), Steinberg_kResultOk) << "the refused rate was not kept";
        // Loaded after activation and rendered in blocks of 128, just as for the reference, so the
        // two outputs can be compared bit for bit.
        ASSERT_EQ(p.setState(blobOf(7.0f, 1.5f)), Steinberg_kResultOk);
        EXPECT_EQ(firstDifference(render(p, input, 128), expected), -1);
    }
}

TEST(ProcessorLifecycle, ActivationWithoutASampleRateIsRefusedAndStaysSilent)
{
    const std::vector<float> input = noise(256);
    Processor p;
    // Both buses are on, which leaves the missing rate as the only reason to refuse.
    p.c()->activateBus(p.component(), Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, 1);
    p.c()->activateBus(p.component(), Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1);
    EXPECT_EQ(p.setActive(true), Steinberg_kInvalidArgument);
    EXPECT_TRUE(allZero(render(p, input, 64)));
    // Supplying the rate is all that was missing. The bus flags set earlier survive the refused
    // activation and are not set again.
    ASSERT_EQ(p.setupProcessing(44100.0), Steinberg_kResultOk);
    EXPECT_EQ(p.setActive(true), Steinberg_kResultOk);
    EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
}

TEST(ProcessorLifecycle, InitializeOrTerminateWhileActiveLeavesItInactiveAndSilent)
{
    // Sanitizer builds see a leaked block (initialize) or a read of the freed
    // block (process after terminate) here.
    const std::vector<float> input = noise(256);
    struct Row {
        const char* name;
        bool terminate;
    };
    // The two rows differ only in the terminate step; after it both go through the same
    // initialize, silence check and new activation.
    for (const Row& row : {Row{"initialize again", false}, Row{"terminate", true}}) {
        SCOPED_TRACE(row.name);
        Processor p;
        p.prepare(48000.0);
        // Proves that audio was flowing first, so the silence below comes from the step under
        // test.
        EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
        if (row.terminate) {
            ASSERT_EQ(p.c()->terminate(p.component()), Steinberg_kResultOk);
            EXPECT_TRUE(allZero(render(p, input, 64))) << "terminated";
        }
        ASSERT_EQ(p.c()->initialize(p.component(), nullptr), Steinberg_kResultOk);
        EXPECT_TRUE(allZero(render(p, input, 64))) << "initialized, not yet activated";
        // Runs the complete setup again, so the test makes no claim about which settings outlast
        // initialize or terminate, only that the processor can be used again.
        p.prepare(48000.0);
        EXPECT_EQ(firstDifference(render(p, input, 64), input), -1);
    }
}
