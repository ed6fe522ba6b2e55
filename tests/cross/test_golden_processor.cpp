// The processor-level golden cases through the built bundle, bit for bit; on
// x86 with the x87 precision at the program's default and at the 53 bits that
// many Windows hosts set. The plain values reach the engine as 32-bit floats, so a
// last-bit difference in the double exp or log must not reach the audio.
// With QV_RENDER_DIR set, every render is also written there, so that the
// renders of two platforms can be compared file by file.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "params/parameters.h"
#include "tests/cross/golden_render.h"
#if defined(__x86_64__) || defined(__i386__)
#include "tests/cross/x87_control.h"
#define QV_HAS_X87 1
#endif
#include "tests/support/bit_text.h"
#include "tests/support/float_files.h"
#include "tests/support/seeded_noise.h"

using namespace qvtest;

namespace {

struct Precision {
    const char* name;
    bool set;
    std::uint16_t word;
};

#if QV_HAS_X87
const Precision kPrecisions[] = {
    {"x87 control word as the program found it", false, 0},
    {"x87 control word 0x27F (53-bit precision)", true, kX87Precision53},
};
#else
const Precision kPrecisions[] = {{"no x87 on this processor", false, 0}};
#endif

std::vector<float> renderWith(const Precision& precision, const RenderCase& c, const std::vector<float>& input)
{
#if QV_HAS_X87
    if (precision.set) {
        X87ControlWordScope scope(precision.word);
        return renderThroughBundle(c, input);
    }
#else
    (void)precision;
#endif
    return renderThroughBundle(c, input);
}

// Bit for bit, a NaN only as "is a NaN"; the first difference is reported.
void expectSameBits(const std::vector<float>& got, const std::vector<float>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const bool same = std::isnan(want[i])
                              ? std::isnan(got[i])
                              : std::bit_cast<std::uint32_t>(got[i]) == std::bit_cast<std::uint32_t>(want[i]);
        ASSERT_TRUE(same) << what << ": sample " << i << " is " << hexBits(got[i]) << ", want " << hexBits(want[i]);
    }
}

void keepRender(const char* name, const std::vector<float>& samples)
{
    const char* dir = std::getenv("QV_RENDER_DIR");
    if (dir == nullptr || *dir == '\0') return;
    const std::string path = std::string(dir) + "/" + name + ".f32";
    EXPECT_TRUE(writeFloats(path, samples)) << "cannot write " << path;
}

// Deterministic noise in [-1, 1), the input the golden renders were made from.
std::vector<float> noise(std::size_t n) { return qvtest::seededNoise(n, 12345); }

// Rate swept over its whole range, a new point at the start of every block,
// with the full Amount so that every Rate value shows in the audio.
RenderCase rateSweep()
{
    constexpr std::int32_t kBlocks = 1500;
    constexpr std::int32_t kBlock = 64;
    RenderCase c{"rate_sweep", 48000.0, "", "", kBlocks * kBlock, std::vector<std::int32_t>(kBlocks, kBlock), {}};
    c.queues.push_back({0, kAmountParamId, {{0, 1.0}}});
    for (std::int32_t k = 0; k < kBlocks; ++k)
        c.queues.push_back({k, kRateParamId, {{0, static_cast<double>(k) / (kBlocks - 1)}}});
    return c;
}

// The test build of the bundle that runs the AVX2 copy whatever the
// processor (QV_TEST_NEEDS_AVX2 set) cannot run on one without it.
bool bundleRunsHere()
{
    const char* needs = std::getenv("QV_TEST_NEEDS_AVX2");
    if (needs == nullptr || *needs == '\0') return true;
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

TEST(GoldenProcessor, EveryCaseBitForBitAtEveryX87Precision)
{
    if (!bundleRunsHere()) GTEST_SKIP() << "the bundle runs AVX2 code; this processor has none";
    ASSERT_FALSE(goldenProcessorCases().empty());
#if QV_HAS_X87
    std::printf("x87 control word at start: 0x%03X\n", x87ControlWord());
#endif
    for (const RenderCase& c : goldenProcessorCases()) {
        const std::vector<float> input = readFloats(goldenPath(c.input));
        const std::vector<float> expected = readFloats(goldenPath(c.expected));
        ASSERT_EQ(input.size(), static_cast<std::size_t>(c.samples)) << c.name << ": input " << goldenPath(c.input);
        ASSERT_EQ(expected.size(), input.size()) << c.name << ": expected " << goldenPath(c.expected);
        for (const Precision& precision : kPrecisions) {
            const std::vector<float> output = renderWith(precision, c, input);
            expectSameBits(output, expected, std::string(c.name) + ", " + precision.name);
            if (!precision.set) keepRender(c.name, output);
        }
    }
}

TEST(GoldenProcessor, RateSweepGivesTheSameAudioAtEveryX87Precision)
{
    if (!bundleRunsHere()) GTEST_SKIP() << "the bundle runs AVX2 code; this processor has none";
    const RenderCase sweep = rateSweep();
    const std::vector<float> input = noise(static_cast<std::size_t>(sweep.samples));
    const std::vector<float> asFound = renderWith(kPrecisions[0], sweep, input);
    ASSERT_EQ(asFound.size(), input.size());
    for (const Precision& precision : kPrecisions)
        if (precision.set) expectSameBits(renderWith(precision, sweep, input), asFound, precision.name);
    keepRender(sweep.name, asFound);
}
