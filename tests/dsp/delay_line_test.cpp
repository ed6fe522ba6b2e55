// Delay line: sizes per sample rate, wrap-around and interpolated reads.
#include <cmath>
#include <limits>

#include "dsp/qv_delay_line.h"
#include "dsp_test_support.h"

namespace {

// Checks a ring of floats: how many cells a sample rate asks for, where writes land and what an
// interpolated read finds. The fixture keeps the order the line needs: initialise, set the sample
// rate, size the block from it, attach, fill. The block starts at -1, so a cell the fill missed
// would show. The sizing tests stop after the sample rate and need no memory.
struct line_on_block {
    qv_delay_line line;
    std::vector<float> block;

    explicit line_on_block(float fs)
    {
        qv_delay_line_init(&line, 0.04f);
        qv_delay_line_set_sample_rate(&line, fs);
        block.assign(qv_delay_line_memory_size(&line) / sizeof(float), -1.0f);
        qv_delay_line_attach_memory(&line, block.data());
        qv_delay_line_fill(&line, 0.0f);
    }
};

TEST(DelayLine, SizesPerSampleRate)
{
    struct row {
        float fs;
        std::size_t length;
        std::size_t bytes;
    };
    // The lengths are the product with 0.04 s rounded up, plus one cell: 44100 Hz gives 1764 + 1,
    // and 1 Hz gives 0.04, rounded up to 1, plus 1.
    const row rows[] = {{44100.0f, 1765, 7060},
                        {48000.0f, 1921, 7684},
                        {88200.0f, 3529, 14116},
                        {96000.0f, 3841, 15364},
                        {192000.0f, 7681, 30724},
                        {8000.0f, 321, 1284},
                        {1.0f, 2, 8}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.fs);
        qv_delay_line l;
        qv_delay_line_init(&l, 0.04f);
        qv_delay_line_set_sample_rate(&l, r.fs);
        EXPECT_EQ(l.length, r.length);
        EXPECT_EQ(qv_delay_line_memory_size(&l), r.bytes);
    }
}

TEST(DelayLine, SampleRatesWithoutAMeaningfulRing)
{
    // No positive product: a single cell. An absurd one: a size no allocator
    // grants, never a count that wrapped.
    const float rows[] = {0.0f, -0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                          -std::numeric_limits<float>::infinity()};
    for (float fs : rows) {
        qv_delay_line l;
        qv_delay_line_init(&l, 0.04f);
        qv_delay_line_set_sample_rate(&l, fs);
        EXPECT_EQ(l.length, 1u) << fs;
    }
    for (float fs : {1e30f, std::numeric_limits<float>::infinity()}) {
        qv_delay_line l;
        qv_delay_line_init(&l, 0.04f);
        qv_delay_line_set_sample_rate(&l, fs);
        EXPECT_EQ(l.length, (std::size_t{1} << 60) + 1) << fs;
        EXPECT_EQ(qv_delay_line_memory_size(&l), ((std::size_t{1} << 60) + 1) * 4) << fs;
    }
}

TEST(DelayLine, WritesWrapAndReadsLookBack)
{
    line_on_block b(1000.0f);  // 41 cells
    qv_delay_line& l = b.line;
    ASSERT_EQ(l.length, 41u);
    EXPECT_BITS(qv_delay_line_read(&l, 7, 0.25f), 0x00000000u);
    // A write steps the index first: value k goes to cell k mod 41, so 1 lands in cell 1 and 41 in
    // cell 0.
    for (std::size_t k = 1; k <= l.length; ++k) {
        qv_delay_line_write(&l, static_cast<float>(k));
        EXPECT_EQ(qv_delay_line_read(&l, 0, 0.0f), static_cast<float>(k));  // the sample just written
    }
    EXPECT_EQ(l.write_index, 0u);  // after length - 1 the write went to cell 0
    for (float cell : b.block) EXPECT_GT(cell, 0.0f);
    EXPECT_EQ(qv_delay_line_read(&l, l.length - 1, 0.0f), 1.0f);  // the oldest
    EXPECT_EQ(qv_delay_line_read(&l, l.length, 0.0f), 41.0f);     // the largest whole reads the newest
    // n is 0 here: the older neighbour comes from the last cell.
    EXPECT_EQ(qv_delay_line_read(&l, 0, 0.5f), 41.0f + 0.5f * (40.0f - 41.0f));
    // 10 goes to cell 1, over the oldest value. Halfway from 10 to 41 is 25.5. Three back from
    // cell 1 wraps to cell 39, and a quarter of the way from 39 to 38 is 38.75.
    qv_delay_line_write(&l, 10.0f);
    EXPECT_EQ(qv_delay_line_read(&l, 0, 0.5f), 10.0f + 0.5f * (41.0f - 10.0f));
    EXPECT_EQ(qv_delay_line_read(&l, 3, 0.25f), 39.0f + 0.25f * (38.0f - 39.0f));
}

TEST(DelayLine, FillSetsEveryCellAndRewinds)
{
    line_on_block b(48000.0f);
    // 100 writes stay short of the 1921 cells and leave the index at 100, so finding 0 afterwards
    // shows that the fill rewound it.
    for (int k = 0; k < 100; ++k) qv_delay_line_write(&b.line, 1.0f);
    qv_delay_line_fill(&b.line, 0.25f);
    EXPECT_EQ(b.line.write_index, 0u);
    for (float cell : b.block) ASSERT_EQ(cell, 0.25f);
}

}  // namespace
