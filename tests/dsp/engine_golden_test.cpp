// Golden vectors computed outside this project: every engine-level case of
// tests/data/golden replays bit for bit, through each copy of the block loop
// and through the step-by-step path.
#include <cmath>

#include "dsp/plugin.h"
#include "dsp_test_support.h"
#include "tests/support/float_files.h"

namespace {

// Replays a table of cases through the engine and compares the output with stored files. Each case
// becomes one test, which loads its input and expected output and runs them through each runnable
// path from engine_paths() on a new engine. Parameter changes are tied to block numbers, so the
// block size also decides the sample at which they land.
struct parameter_call {
    std::size_t block;  // applied ahead of this block's audio
    std::size_t index;
    float value;
};

struct golden_case {
    const char* name;
    const char* input;
    float fs;
    float rate;
    float amount;
    std::size_t block_size;
    std::vector<parameter_call> schedule;
};

// The engine-level cases of manifest.json.
const golden_case cases[] = {
    {"e44_sine_r1_a2_b64", "sine440_44100_44100", 44100.0f, 1.0f, 2.0f, 64, {}},
    {"e44_denormal_r3_a2_b64", "denormal_44100_11025", 44100.0f, 3.0f, 2.0f, 64, {}},
    {"e48_noise_r6.5_a1.25_b4096", "noise_48000_24000", 48000.0f, 6.5f, 1.25f, 4096, {}},
    {"e96_impulse_r10_a2_b500", "impulse_96000_24000", 96000.0f, 10.0f, 2.0f, 500, {}},
    {"e48_noise_sched_b500",
     "noise_48000_24000",
     48000.0f,
     3.0f,
     2.0f,
     500,
     {{10, 0, 10.0f}, {20, 1, 0.5f}, {30, 0, 1.0f}, {30, 1, 2.0f}, {40, 1, 0.0f}, {44, 0, 4.25f}, {44, 1, 1.75f}}},
};

// The engine is set up before the floating-point mode changes, so only scheduled parameter calls
// and processing run under flush-to-zero. At block size 500, an entry for block 10 lands ahead of
// sample 5000; entries for the same block apply in list order.
std::vector<float> replay(const golden_case& c, const std::vector<float>& in, plugin_process_fn process)
{
    running_engine e(c.fs, c.rate, c.amount);
    std::vector<float> out(in.size());
    ftz_daz_scope mode;
    for (std::size_t at = 0, k = 0; at < in.size(); at += c.block_size, ++k) {
        for (const parameter_call& s : c.schedule)
            if (s.block == k) plugin_set_parameter(&e.p, s.index, s.value);
        const float* x = &in[at];
        float* y = &out[at];
        // The last block shrinks to what is left: 24000 samples in blocks of 4096 end with one of
        // 3520.
        process(&e.p, &x, &y, std::min(c.block_size, in.size() - at));
    }
    return out;
}

void PrintTo(const golden_case& c, std::ostream* os) { *os << c.name; }

class EngineGolden : public testing::TestWithParam<golden_case> {};

TEST_P(EngineGolden, ReplaysBitForBit)
{
    const golden_case& c = GetParam();
    const std::string dir = QV_GOLDEN_DIR;
    const std::vector<float> in = qvtest::readFloats(dir + "/inputs/" + c.input + ".f32");
    const std::vector<float> expected = qvtest::readFloats(dir + "/expected/" + c.name + ".f32");
    ASSERT_EQ(in.size(), expected.size());
    // With no samples the loops below would compare nothing and the test would pass.
    ASSERT_FALSE(in.empty());
    for (const engine_path& path : engine_paths()) {
        // Moves on rather than skipping the test, so the remaining paths are still compared.
        if (!path.runs_here) continue;
        const std::vector<float> out = replay(c, in, path.process);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const bool same = std::isnan(expected[i]) ? std::isnan(out[i]) : bits_of(out[i]) == bits_of(expected[i]);
            // Counts each mismatch but reports only the first in detail.
            if (!same && differing++ == 0)
                ADD_FAILURE() << "first difference at sample " << i << ": " << hexBits(bits_of(out[i])) << ", expected "
                              << hexBits(bits_of(expected[i]));
        }
        EXPECT_EQ(differing, 0u) << path.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EngineGolden, testing::ValuesIn(cases), [](const auto& info) {
    std::string n = info.param.name;
    // GoogleTest accepts only letters, digits and underscores here, so r6.5 becomes r6_5.
    for (char& ch : n)
        if (ch == '.') ch = '_';
    return n;
});

}  // namespace
