// The processor-level golden cases of tests/data/golden, replayed through the
// built bundle: initialize, setupProcessing, both buses, setActive, then one
// process call per block with that block's queues. Outputs must match bit
// for bit. The tables restate the cases of manifest.json.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

namespace {

constexpr Steinberg_Vst_ParamID kRate = kRateParamId;
constexpr Steinberg_Vst_ParamID kAmount = kAmountParamId;

// One parameter's automation for one process call. The offsets in points count from the start of
// that block, not from the start of the file.
struct GoldenQueue {
    int block;
    Steinberg_Vst_ParamID id;
    Points points;
};

struct GoldenCase {
    const char* name;
    const char* input;
    const char* expected;
    // The rate as a float's bit pattern, so no decimal conversion can alter it: 0x473B8000 is
    // 48000.0f and 0x472C4400 is 44100.0f.
    std::uint32_t sampleRateBits;
    std::size_t samples;
    // The lengths must add up to samples, which the test checks once the last block is through. A
    // length of 0 is allowed and still makes a process call.
    std::vector<std::int32_t> blockSizes;
    std::vector<GoldenQueue> queues;  // in the order the host lists them
};

// Values are hexadecimal floats, so each double is exact. Some lie outside the normalized range 0
// to 1, such as 0x1.8p+0 (1.5) and -0x1.0p-2 (-0.25). Offsets reach the last sample of a block,
// such as 499 of 500. In the second case blocks 0 and 5 have no samples but do carry automation,
// so those values arrive without audio.
const GoldenCase kCases[] = {
    {"p48_impulse_b500",
     "inputs/impulse_48000_24000.f32",
     "expected/p48_impulse_b500.f32",
     0x473B8000,
     24000,
     std::vector<std::int32_t>(48, 500),
     {
         {0, kRate, {{0, 0x0.0p+0}}},
         {0, kAmount, {{0, 0x1.0000000000000p+0}}},
         {4, kRate, {{0, 0x1.0000000000000p+0}}},
         {9, kAmount, {{0, 0x1.0000000000000p-2}, {250, 0x1.999999999999ap-2}, {499, 0x1.8000000000000p-1}}},
         {14, kRate, {{250, 0x1.0000000000000p-1}}},
         {14, kAmount, {{0, 0x1.8000000000000p+0}}},
         {19, kAmount, {{0, -0x1.0000000000000p-2}}},
         {21, kAmount, {{0, 0x1.3333333333333p-2}}},
         {24, kRate, {{0, 0x1.e8927964fd5fbp-2}}},
         {24, kAmount, {{0, 0x1.3333333333333p-2}}},
         {28, kRate, {{0, 0x0.0p+0}}},
         {28, kAmount, {{0, 0x1.ff7ced916872bp-1}}},
         {29, kRate, {{0, 0x0.0p+0}}},
         {36, kRate, {{0, 0x1.999999999999ap-1}}},
         {36, kAmount, {{499, 0x1.999999999999ap-5}}},
         {43, kRate, {{0, 0x1.f9add3739635fp-4}}},
         {43, kAmount, {{0, 0x1.3c6ef37290dcbp-1}}},
     }},
    {"p44_noise_varblocks",
     "inputs/noise_44100_23996.f32",
     "expected/p44_noise_varblocks.f32",
     0x472C4400,
     23996,
     {0, 1, 64, 500, 4096, 0, 37, 1000, 1, 1, 4096, 64, 0, 500, 2047, 3000, 4096, 4096, 64, 333},
     {
         {0, kRate, {{0, 0x0.0p+0}}},
         {0, kAmount, {{0, 0x1.0000000000000p+0}}},
         {2, kRate, {{0, 0x1.0000000000000p+0}}},
         {4, kAmount, {{0, 0x1.0000000000000p-2}, {2048, 0x1.999999999999ap-2}, {4095, 0x1.8000000000000p-1}}},
         {5, kAmount, {{0, 0x1.0000000000000p-1}}},
         {6, kRate, {{18, 0x1.0000000000000p-1}}},
         {6, kAmount, {{0, 0x1.8000000000000p+0}}},
         {8, kAmount, {{0, -0x1.0000000000000p-2}}},
         {9, kAmount, {{0, 0x1.3333333333333p-2}}},
         {10, kRate, {{0, 0x1.e8927964fd5fbp-2}}},
         {10, kAmount, {{0, 0x1.3333333333333p-2}}},
         {13, kRate, {{0, 0x0.0p+0}}},
         {13, kAmount, {{0, 0x1.ff7ced916872bp-1}}},
         {14, kRate, {{0, 0x0.0p+0}}},
         {15, kRate, {{0, 0x1.999999999999ap-1}}},
         {15, kAmount, {{2999, 0x1.999999999999ap-5}}},
         {18, kRate, {{0, 0x1.f9add3739635fp-4}}},
         {18, kAmount, {{0, 0x1.3c6ef37290dcbp-1}}},
     }},
};

// Raw little-endian float32 samples of a golden file.
std::vector<float> readSamples(const std::string& relative)
{
    // A file that cannot be opened yields no bytes and so no samples, which the caller's size
    // check turns into a failure.
    std::ifstream file(std::string(QV_GOLDEN_DIR) + "/" + relative, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Bytes beyond the last whole group of four are dropped.
    std::vector<float> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t bits = 0;
        // Builds the word from its lowest byte up, so the result does not depend on the machine's
        // byte order: 00 80 3B 47 becomes 0x473B8000, which is 48000.0f.
        for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes[4 * i + b]) << (8 * b);
        samples[i] = std::bit_cast<float>(bits);
    }
    return samples;
}

}  // namespace

TEST(ProcessorGolden, CasesReplayBitForBit)
{
    for (const GoldenCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> input = readSamples(c.input);
        const std::vector<float> expected = readSamples(c.expected);
        ASSERT_EQ(input.size(), c.samples);
        ASSERT_EQ(expected.size(), c.samples);

        // A new processor for each case, so no delay contents or parameter values carry over from
        // the one before.
        Processor p;
        // Widening a float to double is exact, so the processor gets precisely the recorded rate.
        p.prepare(static_cast<double>(std::bit_cast<float>(c.sampleRateBits)));
        std::vector<float> output(c.samples);
        std::size_t at = 0;
        for (std::size_t block = 0; block < c.blockSizes.size(); ++block) {
            // Built afresh for each block. A block without table entries still passes an empty
            // change list, not a null pointer.
            qvhost::ParameterChanges changes;
            // Scans the whole table and adds matches in table order, which keeps the host's order
            // of queues within the block.
            for (const GoldenQueue& q : c.queues)
                if (q.block == static_cast<int>(block)) changes.add(q.id, q.points);
            p.process(input.data() + at, output.data() + at, c.blockSizes[block], changes.changes());
            at += static_cast<std::size_t>(c.blockSizes[block]);
        }
        // Guards against a table whose block lengths leave the tail of the output unprocessed.
        ASSERT_EQ(at, c.samples);
        for (std::size_t i = 0; i < c.samples; ++i) {
            // Where a NaN is expected, any NaN will do, since its sign and payload bits may vary
            // between machines. A NaN in any other place fails the bit comparison below.
            if (std::isnan(expected[i])) {
                ASSERT_TRUE(std::isnan(output[i])) << "sample " << i;
                continue;
            }
            ASSERT_EQ(std::bit_cast<std::uint32_t>(output[i]), std::bit_cast<std::uint32_t>(expected[i]))
                << "sample " << i << ": " << bitsOf(output[i]) << " instead of " << bitsOf(expected[i]);
        }
    }
}
