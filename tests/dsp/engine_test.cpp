// The vibrato engine through its seven operations: depth, memory, the delay
// after reset, the pass-through at Amount 0, block edges, and values outside
// the parameter ranges.
#include <cmath>
#include <limits>

#include "dsp/plugin.h"
#include "dsp_test_support.h"
#include "tests/support/seeded_noise.h"

namespace {

// Drives the engine through its plugin calls and checks both the samples it returns and the
// members of its record. Most tests start from a running_engine, which is already reset with its
// parameters applied, while two use a bare plugin because they need memory filled with junk or a
// size that cannot be allocated. Where a property has no fixed expected value, two engines get the
// same audio and differ only in the thing under test. Exact claims compare bit patterns, so +0 and
// -0 count as different.
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

std::vector<float> noise(std::size_t n, std::uint32_t seed = 1) { return qvtest::seededNoise(n, seed); }

TEST(Engine, DepthFromRateAndAmount)
{
    struct row {
        float rate;
        float amount;
        float rate_term;
        float amount_term;
        float a;
        float two_a_samples;  // at 48000 Hz
    };
    const row rows[] = {
        {1.0f, 2.0f, 0.15915301f, 0.12220931f, 0.019449981f, 1867.2f},
        {3.0f, 0.5f, 0.053051554f, 0.029281735f, 0.0015534415f, 149.1f},
        {3.0f, 1.0f, 0.053051554f, 0.059387445f, 0.0031505963f, 302.5f},
        {3.0f, 2.0f, 0.053051554f, 0.12220931f, 0.0064833937f, 622.4f},
        {10.0f, 2.0f, 0.015915491f, 0.12220931f, 0.0019450211f, 186.7f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rate << " Hz, " << r.amount << " st");
        running_engine e(48000.0f, r.rate, r.amount);
        EXPECT_FLOAT_EQ(e.p.rate_term, r.rate_term);
        EXPECT_FLOAT_EQ(e.p.amount_term, r.amount_term);
        EXPECT_FLOAT_EQ(e.p.centre_delay, r.a);
        EXPECT_BITS(e.p.mod_depth, bits_of(e.p.centre_delay));
        EXPECT_BITS(e.p.comb.fb_delay_target, bits_of(e.p.centre_delay));
        EXPECT_NEAR(2.0f * e.p.centre_delay * 48000.0f, r.two_a_samples, 0.05);
    }
    for (float rate : {1.0f, 3.0f, 10.0f}) {
        running_engine e(48000.0f, rate, 0.0f);
        // The bit check insists on +0; an ordinary comparison would accept -0 as well.
        EXPECT_BITS(e.p.amount_term, 0x00000000u);
        EXPECT_BITS(e.p.centre_delay, 0x00000000u);
    }
}

TEST(Engine, InitialValues)
{
    plugin p;
    // A non-zero fill exposes any checked member that plugin_init fails to write; after a zero
    // fill, the members expected to be +0 would pass untouched.
    std::memset(&p, 0xA5, sizeof p);
    plugin_init(&p);
    EXPECT_BITS(p.rate_term, 0x3E22F983u);
    EXPECT_BITS(p.amount_term, 0x00000000u);
    EXPECT_BITS(p.comb.ff_gain.target, bits_of(1.0f));
    EXPECT_BITS(p.comb.fb_gain.target, 0x00000000u);
    EXPECT_BITS(p.comb.blend_gain.target, 0x00000000u);
    // This is the bit pattern of 0.04f, the longest delay in seconds.
    EXPECT_BITS(p.comb.delay_line.max_delay, 0x3D23D70Au);
    EXPECT_BITS(p.lfo.frequency, bits_of(1.0f));
}

// The sizes match 0.04 s of samples plus one cell, at four bytes each: 48000 Hz gives 1920 + 1
// cells, or 7684 bytes. Returning to 44100 Hz at the end shows that the size can shrink again.
// Only the size is queried after each rate change, since the attached ring still has its first
// length.
TEST(Engine, MemorySizeFollowsTheLastSampleRate)
{
    running_engine e(44100.0f, 3.0f, 2.0f);
    EXPECT_EQ(plugin_memory_size(&e.p), 7060u);
    const std::pair<float, std::size_t> rows[] = {{48000.0f, 7684}, {96000.0f, 15364}, {44100.0f, 7060}};
    for (const auto& [fs, bytes] : rows) {
        plugin_set_sample_rate(&e.p, fs);
        EXPECT_EQ(plugin_memory_size(&e.p), bytes) << fs;
    }
}

TEST(Engine, DelayAfterResetIsTheCentre)
{
    running_engine e(48000.0f, 3.0f, 2.0f);
    // 0.0064833937 s at 48000 Hz is 311.2029 samples, split into a whole part and a fraction. The
    // feedback's whole part is one lower.
    EXPECT_EQ(e.p.comb.ff_whole, 311u);
    EXPECT_NEAR(e.p.comb.ff_fraction, 0.2029f, 1e-4);
    EXPECT_EQ(e.p.comb.fb_whole, 310u);
    EXPECT_BITS(e.p.lfo.phase, 0x00000000u);
    // An impulse comes out about A later (the delay has begun to grow by then),
    // between two neighbouring samples.
    std::vector<float> in(400, 0.0f);
    in[0] = 1.0f;
    const std::vector<float> out = e.process(in);
    std::vector<std::size_t> heard;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f) heard.push_back(i);
    // A read between two cells mixes both, so a single impulse is heard in two successive outputs.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_GE(heard[0], 311u);
    EXPECT_LE(heard[0], 314u);
    EXPECT_EQ(heard[1], heard[0] + 1);
}

// With a centre and depth of zero the output must equal the input bit for bit, with no delay or
// rounding, at slow and fast rates and at low and high sample rates.
TEST(Engine, AmountZeroPassesTheInput)
{
    const float rates[] = {1.0f, 3.0f, 10.0f};
    const float sample_rates[] = {8000.0f, 44100.0f, 192000.0f};
    const std::vector<float> in = noise(5000);
    for (float rate : rates)
        for (float fs : sample_rates) {
            running_engine e(fs, rate, 0.0f);
            const std::vector<float> out = e.process(in);
            for (std::size_t i = 0; i < in.size(); ++i) ASSERT_BITS(out[i], bits_of(in[i])) << rate << " Hz at " << fs;
        }
}

TEST(Engine, AmountZeroTurnsNegativeZeroAndDenormalsIntoZero)
{
    // v = (r * 0) + x: -0 plus the +0 read back is +0, and a denormal is read
    // as zero under denormals-are-zero.
    running_engine e(48000.0f, 3.0f, 0.0f);
    // The two denormal checks need this mode. The -0 check does not, because -0 plus +0 is +0 in
    // the default rounding anyway.
    ftz_daz_scope mode;
    const std::vector<float> out = e.process({-0.0f, 1e-40f, -1e-40f, 0.5f});
    EXPECT_BITS(out[0], 0x00000000u);
    EXPECT_BITS(out[1], 0x00000000u);
    EXPECT_BITS(out[2], 0x00000000u);
    EXPECT_BITS(out[3], bits_of(0.5f));
}

// The ring is filled with -1 before the reset, so a cell left uncleared would be heard here. At
// Rate 3 one LFO cycle takes 16000 samples, so 20000 cover a full swing of the delay.
TEST(Engine, SilenceGivesPositiveZero)
{
    running_engine e(48000.0f, 3.0f, 2.0f);
    for (float y : e.process(std::vector<float>(20000, 0.0f))) ASSERT_BITS(y, 0x00000000u);
}

TEST(Engine, EmptyBlockRunsTheControlUpdatesOnly)
{
    running_engine e(48000.0f, 3.0f, 2.0f);
    e.process(noise(100));
    const float phase = e.p.lfo.phase;
    const std::size_t w = e.p.comb.delay_line.write_index;
    plugin_set_parameter(&e.p, plugin_param_rate, 5.0f);
    // Setting Rate does not touch the increment's target; the next process call does, so the old
    // rate still shows here.
    EXPECT_BITS(e.p.lfo.inc_target, bits_of(e.p.lfo.period * 3.0f));
    float canary = 7.0f;
    const float* x = &canary;
    float* y = &canary;
    // Input and output both point at the canary, so a stray write would show up in its value. The
    // call with no samples still takes over the new rate, yet leaves the phase and write position
    // alone.
    plugin_process(&e.p, &x, &y, 0);
    EXPECT_BITS(e.p.lfo.inc_target, bits_of(e.p.lfo.period * 5.0f));
    EXPECT_BITS(e.p.lfo.phase, bits_of(phase));
    EXPECT_EQ(e.p.comb.delay_line.write_index, w);
    EXPECT_EQ(canary, 7.0f);
}

TEST(Engine, RateChangeKeepsThePhaseAndMovesTheCentreAtOnce)
{
    running_engine e(48000.0f, 3.0f, 2.0f);
    e.process(noise(1000));
    const float phase = e.p.lfo.phase;
    const float inc3 = e.p.lfo.inc_target;
    plugin_set_parameter(&e.p, plugin_param_rate, 6.0f);
    EXPECT_BITS(e.p.lfo.phase, bits_of(phase));
    // The centre and the feedback target change inside the parameter call, while the increment's
    // target waits for the next block.
    EXPECT_BITS(e.p.lfo.inc_target, bits_of(inc3));
    EXPECT_BITS(e.p.comb.fb_delay_target, bits_of(e.p.centre_delay));
    // Doubling Rate halves the rate term, and the centre with it.
    EXPECT_FLOAT_EQ(e.p.centre_delay, 0.0064833937f / 2.0f);
    const float before = e.p.comb.ff_delay_value;
    e.process(noise(1));
    // The first sample after the change already advances the phase by the full new increment.
    EXPECT_BITS(e.p.lfo.phase, bits_of((e.p.lfo.period * 6.0f) + phase));
    // The centre moved by about 0.0032 s, some 156 samples, but one sample may move the delay by
    // less than 1e-5 s, about half a sample.
    EXPECT_LT(std::fabs(e.p.comb.ff_delay_value - before), 1e-5f);  // glides, no jump
}

// Both engines run the same first 1000 samples, so the unknown indices arrive while the delay line
// and smoothers are in use. Any effect on the state that reaches the sound would make the
// remaining 2000 samples differ.
TEST(Engine, UnknownParameterIndexChangesNothing)
{
    running_engine a(48000.0f, 3.0f, 2.0f);
    running_engine b(48000.0f, 3.0f, 2.0f);
    const std::vector<float> in = noise(3000);
    const std::vector<float> first(in.begin(), in.begin() + 1000);
    const std::vector<float> rest(in.begin() + 1000, in.end());
    a.process(first);
    b.process(first);
    plugin_set_parameter(&b.p, 2, 123.0f);
    plugin_set_parameter(&b.p, 99, -1.0f);
    const std::vector<float> ya = a.process(rest);
    const std::vector<float> yb = b.process(rest);
    for (std::size_t i = 0; i < ya.size(); ++i) ASSERT_BITS(yb[i], bits_of(ya[i])) << i;
}

TEST(Engine, ProcessesInPlace)
{
    running_engine a(44100.0f, 7.0f, 1.5f);
    running_engine b(44100.0f, 7.0f, 1.5f);
    std::vector<float> buffer = noise(4096);
    // Must run before the in-place call, which overwrites the input that both engines share.
    const std::vector<float> separate = a.process(buffer);
    float* io = buffer.data();
    plugin_process(&b.p, const_cast<const float* const*>(&io), &io, buffer.size());
    for (std::size_t i = 0; i < buffer.size(); ++i) ASSERT_BITS(buffer[i], bits_of(separate[i])) << i;
}

TEST(Engine, NonFiniteInputActsAsSilence)
{
    // With the feedback gain at +0 a sample the ring refuses is the same as a 0.
    for (float bad : {nan_value, inf, -inf}) {
        SCOPED_TRACE(bad);
        std::vector<float> in = noise(6000);
        std::vector<float> zeroed = in;
        // Samples 100 and 101 put two bad values side by side, where one interpolated read could
        // meet both. Sample 2500 comes after the ring of 1921 cells has wrapped.
        for (std::size_t i : {100u, 101u, 2500u}) {
            in[i] = bad;
            zeroed[i] = 0.0f;
        }
        for (float amount : {0.0f, 2.0f}) {
            running_engine a(48000.0f, 3.0f, amount);
            running_engine b(48000.0f, 3.0f, amount);
            const std::vector<float> ya = a.process(in);
            const std::vector<float> yb = b.process(zeroed);
            for (std::size_t i = 0; i < ya.size(); ++i) ASSERT_BITS(ya[i], bits_of(yb[i])) << i;
        }
    }
}

// Values the processor never passes: the engine keeps its reads inside the
// ring (the block is exactly the size asked for), ends every loop and gives
// finite output for finite input. A non-finite depth puts the read on the
// newest sample; the guard holds a depth beyond the ring at its length.
TEST(Engine, ValuesOutsideTheParameterRanges)
{
    struct row {
        float fs;
        float rate;
        float amount;
    };
    const row rows[] = {
        {48000.0f, 0.0f, 2.0f},      {48000.0f, 0.0f, 0.0f},    {48000.0f, -3.0f, 2.0f}, {48000.0f, nan_value, 2.0f},
        {48000.0f, inf, 2.0f},       {48000.0f, 1e-30f, 1.0f},  {48000.0f, 1e30f, 1.0f}, {48000.0f, 3.0f, 100.0f},
        {48000.0f, 1.0f, 24.0f},     {48000.0f, 3.0f, -100.0f}, {48000.0f, 3.0f, 1e30f}, {48000.0f, 3.0f, -1e30f},
        {48000.0f, 3.0f, nan_value}, {48000.0f, 3.0f, inf},     {0.0f, 3.0f, 2.0f},      {-48000.0f, 3.0f, 2.0f},
        {nan_value, 3.0f, 2.0f},     {1.0f, 3.0f, 2.0f},        {8000.0f, 1.0f, 2.0f},   {2e7f, 3.0f, 2.0f},
    };
    const std::vector<float> in = noise(6000);
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.fs << " Hz, Rate " << r.rate << ", Amount " << r.amount);
        for (bool ftz : {false, true}) {
            running_engine e(r.fs, r.rate, r.amount);
            ftz_daz_scope mode(ftz);
            // The input length must stay a multiple of 1500, because the slice below always takes
            // a full 1500 samples; 6000 gives four blocks. Checking after each block catches state
            // that only goes wrong later.
            for (std::size_t at = 0; at < in.size(); at += 1500) {
                const std::vector<float> out = e.process(std::vector<float>(in.begin() + at, in.begin() + at + 1500));
                // A NaN sample rate makes every coefficient NaN; only the ring bounds hold there.
                if (!std::isnan(r.fs)) {
                    for (float y : out) ASSERT_TRUE(std::isfinite(y));
                }
                // The length itself is allowed, since the guard holds an excessive delay exactly
                // there.
                ASSERT_LE(e.p.comb.ff_whole, e.p.comb.delay_line.length);
                ASSERT_LE(e.p.comb.fb_whole, e.p.comb.delay_line.length);
            }
        }
    }
}

// Uses a bare plugin because running_engine would try to allocate the ring. The cell count is held
// at 2^60 + 1, so the size in bytes, 2^62 + 4, still fits a 64-bit size_t instead of wrapping to a
// small number that an allocator could grant.
TEST(Engine, AbsurdSampleRateAsksForABlockNoAllocatorGrants)
{
    plugin p;
    std::memset(&p, 0, sizeof p);
    plugin_init(&p);
    plugin_set_sample_rate(&p, 1e30f);
    EXPECT_EQ(plugin_memory_size(&p), ((std::size_t{1} << 60) + 1) * sizeof(float));
}

}  // namespace
