// The LV2 module as an LV2 host drives it, against the VST 3 bundle driven as
// a VST 3 host drives it: the same input and plain values give the same
// output bits, whatever the block sizes. With QV_RENDER_DIR set, the renders
// are written there for the comparison across machines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "dsp/fp_control_register.h"
#include "host/session/parameter_changes.h"
#include "params/parameters.h"
#include "tests/lv2/lv2_host.h"
#include "tests/processor/processor_host.h"
#include "tests/support/float_files.h"

using namespace qvtest;

namespace {

std::vector<float> goldenInput(const std::string& name)
{
    // The name carries no folder or extension: "noise_48000_24000" becomes
    // QV_GOLDEN_DIR/inputs/noise_48000_24000.f32.
    return readFloats(std::string(QV_GOLDEN_DIR) + "/inputs/" + name + ".f32");
}

// The VST 3 render of `input` with the plain values sent as a host sends
// them (normalized, at offset 0 of the first block) and blocks of `block`.
std::vector<float> vst3Render(double sampleRate, double rate, double amount, const std::vector<float>& input,
                              std::int32_t block)
{
    // A new processor for each call, so no modulation or delay state carries over from one render
    // to the next.
    Processor p;
    p.prepare(sampleRate);
    qvhost::ParameterChanges changes;
    changes.add(kRateParamId, {{0, parameterToNormalized(parameterInData[0], rate)}});
    changes.add(kAmountParamId, {{0, parameterToNormalized(parameterInData[1], amount)}});
    std::vector<float> output(input.size());
    // `block` must be above zero or the loop never advances. The last block takes what is left:
    // 30000 samples in blocks of 1024 give 29 full blocks and one of 304.
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block)) {
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(block, input.size() - at));
        // Only the first block carries the two points; the processor has to hold both values for
        // the rest of the render.
        p.process(input.data() + at, output.data() + at, n, at == 0 ? changes.changes() : nullptr);
    }
    return output;
}

// One render case. `name` labels failures and is also the stem of the file written to
// QV_RENDER_DIR, so it must be unique and valid in a file name.
struct RenderRow {
    const char* name;
    const char* input;  // a golden input, or "noise"
    double sampleRate;
    float rate;
    float amount;
    std::vector<std::uint32_t> blocks;  // LV2 run sizes, repeated
};

// The rates and amounts include both ends of their ranges, 1 to 10 and 0 to 2. The block lists mix
// single samples, odd sizes and an empty run (the 0 in {500, 0, 13}), which must not disturb the
// samples around it.
const RenderRow kRows[] = {
    {"sine440_44k_r1_a2", "sine440_44100_44100", 44100.0, 1.0f, 2.0f, {64}},
    {"denormal_44k_r3_a2", "denormal_44100_11025", 44100.0, 3.0f, 2.0f, {1, 7, 300}},
    {"noise_44k_r5_a1", "noise_44100_23996", 44100.0, 5.0f, 1.0f, {4096}},
    {"noise_48k_r6.5_a1.25", "noise_48000_24000", 48000.0, 6.5f, 1.25f, {500, 0, 13}},
    {"impulse_48k_r1.4_a0.08", "impulse_48000_24000", 48000.0, 1.4f, 0.08f, {1024}},
    {"impulse_96k_r10_a2", "impulse_96000_24000", 96000.0, 10.0f, 2.0f, {500}},
    {"noise_96k_r7.3_a0.37", "noise", 96000.0, 7.3f, 0.37f, {8192, 3}},
    {"noise_96k_defaults", "noise", 96000.0, 3.0f, 0.0f, {256}},
};

}  // namespace

TEST(Lv2Module, DescribesOnePluginUnderTheVendorsUri)
{
    const LV2_Descriptor* d = lv2Descriptor(0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->URI, "https://www.kelvidor.example/lv2/qv_vibrato_fx");
    EXPECT_EQ(lv2Descriptor(1), nullptr);
    // The largest index would turn into -1 if it were converted to a signed type, and so slip past
    // a check of the upper bound alone.
    EXPECT_EQ(lv2Descriptor(0xFFFFFFFFu), nullptr);
    // The casts give function pointers of different types one common type, so that a single list
    // can hold them.
    for (const void* slot :
         {(const void*)d->instantiate, (const void*)d->connect_port, (const void*)d->activate, (const void*)d->run,
          (const void*)d->deactivate, (const void*)d->cleanup, (const void*)d->extension_data})
        EXPECT_NE(slot, nullptr);
    EXPECT_EQ(d->extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
}

TEST(Lv2Module, RefusesSampleRatesTheEngineCannotRunAt)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so a plain "rate <= 0" test would not catch it. 1e39 is
    // finite as a double but beyond the largest float, about 3.4e38.
    for (const double rate : {0.0, -0.0, -44100.0, std::nan(""), inf, -inf, 1e39}) {
        const Lv2Plugin plugin(rate, false);
        EXPECT_FALSE(plugin.ok()) << "sample rate " << rate;
    }
    for (const double rate : {1.0, 8000.0, 44100.0, 768000.0}) {
        const Lv2Plugin plugin(rate);
        EXPECT_TRUE(plugin.ok()) << "sample rate " << rate;
    }
}

TEST(Lv2Module, RendersTheSameBitsAsTheVst3Bundle)
{
    const char* renderDir = std::getenv("QV_RENDER_DIR");
    for (const RenderRow& row : kRows) {
        SCOPED_TRACE(row.name);
        // The std::string makes this a comparison of text; two const char pointers would compare
        // addresses.
        const std::vector<float> input = std::string(row.input) == "noise" ? noise(30000, 7) : goldenInput(row.input);
        // Two empty renders would differ nowhere and pass, so an empty input has to stop the test
        // here.
        ASSERT_FALSE(input.empty());
        Lv2Plugin plugin(row.sampleRate);
        ASSERT_TRUE(plugin.ok());
        plugin.rate = row.rate;
        plugin.amount = row.amount;
        const std::vector<float> lv2 = plugin.render(input, row.blocks);
        // The VST 3 side stays at blocks of 1024 whatever the row's LV2 sizes are, so equal bits
        // also show that the block size does not matter. The row's floats widen to double exactly,
        // which gives both sides the same value.
        const std::vector<float> vst3 = vst3Render(row.sampleRate, row.rate, row.amount, input, 1024);
        EXPECT_EQ(countDiffering(lv2, vst3), 0u) << "first at " << firstDifference(lv2, vst3) << " of " << lv2.size();
        if (renderDir != nullptr) {
            EXPECT_TRUE(writeFloats(std::string(renderDir) + "/" + row.name + ".f32", lv2));
        }
    }
}

TEST(Lv2Module, ControlValuesAreRoundedAndClampedAsPlainValues)
{
    // LV2 control, then the in-range value a VST 3 host would have to send.
    struct Row {
        float rate, amount;
        double vst3Rate, vst3Amount;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN ends at the lower bound (rate 1, amount 0), infinities and values out of range at the
    // nearest bound, and negative zero acts as zero. The subnormal amount 1e-40 is within range
    // and is expected to match the same tiny value sent through VST 3.
    const Row rows[] = {
        {nan, 1.0f, 1.0, 1.0},   {5.0f, nan, 5.0, 0.0},     {0.0f, 2.5f, 1.0, 2.0},       {-inf, inf, 1.0, 2.0},
        {2.5f, -0.0f, 2.5, 0.0}, {40.0f, -1.0f, 10.0, 0.0}, {1e-40f, 1e-40f, 1.0, 1e-40},
    };
    const std::vector<float> input = noise(9000, 3);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.rate) + " Hz, " + std::to_string(r.amount) + " semitones");
        Lv2Plugin plugin(48000.0);
        plugin.rate = r.rate;
        plugin.amount = r.amount;
        const std::vector<float> lv2 = plugin.render(input, {512});
        EXPECT_EQ(countDiffering(lv2, vst3Render(48000.0, r.vst3Rate, r.vst3Amount, input, 512)), 0u);
    }
}

TEST(Lv2Module, ControlChangesBetweenRunsMatchPointsAtTheStartOfABlock)
{
    // The length must stay a multiple of kBlock, since each pass below handles a full block: 8192
    // / 256 = 32 passes.
    const std::vector<float> input = noise(8192, 11);
    Lv2Plugin plugin(44100.0);
    Processor p;
    p.prepare(44100.0);
    std::vector<float> lv2(input.size()), vst3(input.size());
    constexpr std::uint32_t kBlock = 256;
    for (std::uint32_t at = 0, k = 0; at < input.size(); at += kBlock, ++k) {
        // The rate cycles through 1, 3.25, 5.5, 7.75 and 10, from one end of the range to the
        // other.
        const float rate = 1.0f + static_cast<float>(k % 5) * 2.25f;
        // The amount for k = 0 to 7 is 0, 0.5, 1, 0, 0, 0.5, 0, 1.5, so the effect is repeatedly
        // switched off and on while both engines keep running.
        const float amount = (k % 3 == 0) ? 0.0f : 0.5f * static_cast<float>(k % 4);
        plugin.rate = rate;
        plugin.amount = amount;
        plugin.run(input.data() + at, lv2.data() + at, kBlock);
        qvhost::ParameterChanges changes;
        changes.add(kRateParamId, {{0, parameterToNormalized(parameterInData[0], rate)}});
        changes.add(kAmountParamId, {{0, parameterToNormalized(parameterInData[1], amount)}});
        p.process(input.data() + at, vst3.data() + at, kBlock, changes.changes());
    }
    EXPECT_EQ(countDiffering(lv2, vst3), 0u) << "first at " << firstDifference(lv2, vst3);
}

TEST(Lv2Module, ReactivationResetsAsTheVst3BundleDoes)
{
    const std::vector<float> input = noise(6000, 5);
    Lv2Plugin plugin(48000.0);
    plugin.rate = 2.0f;
    plugin.amount = 1.5f;
    std::vector<float> lv2 = plugin.render(input, {1000});
    // The control values are left alone here, so the second render runs with the same rate and
    // amount after the reset.
    plugin.deactivate();
    plugin.activate();
    const std::vector<float> lv2Again = plugin.render(input, {1000});
    lv2.insert(lv2.end(), lv2Again.begin(), lv2Again.end());

    Processor p;
    p.prepare(48000.0);
    qvhost::ParameterChanges changes;
    changes.add(kRateParamId, {{0, parameterToNormalized(parameterInData[0], 2.0)}});
    changes.add(kAmountParamId, {{0, parameterToNormalized(parameterInData[1], 1.5)}});
    // Room for both passes: the first fills samples 0 to 5999, the second 6000 to 11999, in the
    // order in which the LV2 renders were joined.
    std::vector<float> vst3(input.size() * 2);
    p.process(input.data(), vst3.data(), 1000, changes.changes());
    for (std::size_t at = 1000; at < input.size(); at += 1000) p.process(input.data() + at, vst3.data() + at, 1000);
    ASSERT_EQ(p.setActive(false), Steinberg_kResultOk);
    ASSERT_EQ(p.setActive(true), Steinberg_kResultOk);
    // No parameter changes are sent after reactivation. The match therefore needs the VST 3 side
    // to keep 2.0 and 1.5 across setActive while its audio state starts afresh.
    for (std::size_t at = 0; at < input.size(); at += 1000)
        p.process(input.data() + at, vst3.data() + input.size() + at, 1000);
    EXPECT_EQ(countDiffering(lv2, vst3), 0u) << "first at " << firstDifference(lv2, vst3);
}

TEST(Lv2Module, RunsInPlaceAndSilentBeforeActivation)
{
    const std::vector<float> input = noise(4096, 9);
    Lv2Plugin apart(44100.0);
    apart.amount = 2.0f;
    const std::vector<float> expected = apart.render(input, {100});
    Lv2Plugin inPlace(44100.0);
    inPlace.amount = 2.0f;
    std::vector<float> buffer = input;
    for (std::size_t at = 0; at < buffer.size(); at += 100) {
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(100, buffer.size() - at));
        // Input and output are the same memory, which LV2 hosts may do, so each input sample must
        // be read before its place is overwritten. The last run has 96 samples.
        inPlace.run(buffer.data() + at, buffer.data() + at, n);
    }
    EXPECT_EQ(countDiffering(buffer, expected), 0u);

    Lv2Plugin idle(44100.0, false);
    ASSERT_TRUE(idle.ok());
    // Filled with ones, so that the zeros expected below can only come from the run itself.
    std::vector<float> out(64, 1.0f);
    idle.run(input.data(), out.data(), 64);
    EXPECT_EQ(countDiffering(out, std::vector<float>(64, 0.0f)), 0u) << "a run before activate gives silence";
    // An empty run before activation has no output to compare; it only has to return.
    idle.run(input.data(), out.data(), 0);
}

TEST(Lv2Module, RunRestoresTheFloatingPointModeItFound)
{
    Lv2Plugin plugin(48000.0);
    plugin.amount = 1.0f;
    // 1e-39 lies below the smallest normal float, about 1.18e-38, so the flush bits would affect
    // arithmetic on this input.
    std::vector<float> in(256, 1e-39f), out(256);
    const FpControlWord saved = fpControlRead();
    // Neither bit, both, and (on x86) one of the two alone.
    const FpControlWord one = kFpFlushMask & (~kFpFlushMask + 1);
    // ANDing a mask with its two's complement negation keeps its lowest set bit: 0x8040 would give
    // 0x0040. With a one-bit mask, `one` equals the mask and the last case repeats the second.
    for (const FpControlWord entry : {FpControlWord{0}, kFpFlushMask, one}) {
        // Only the flush bits are replaced; rounding mode and the other control bits stay as the
        // thread had them.
        fpControlWrite((saved & ~kFpFlushMask) | entry);
        plugin.run(in.data(), out.data(), 256);
        const FpControlWord after = fpControlRead();
        // The thread's own mode comes back before the check, so the test framework and later tests
        // do not run with altered bits.
        fpControlWrite(saved);
        // Only the flush bits are compared, because on x86 the same register also holds exception
        // flags that ordinary arithmetic may set.
        EXPECT_EQ(after & kFpFlushMask, entry) << "entered with flush bits " << entry;
    }
}
