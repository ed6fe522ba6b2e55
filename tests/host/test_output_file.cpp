// Writing chunks on a thread of their own: every chunk reaches the file's
// writer whole and in order while the caller fills the next, and a failed
// write stops the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "host/formats/output_file.h"

TEST(ChunkWriter, EveryChunkIsWrittenWholeAndInOrder)
{
    std::vector<float> written;
    std::vector<float> expected;
    {
        qvhost::ChunkWriter writer(4, [&](const float* data, std::int64_t frames) {
            // Slow enough that the caller is filling the other buffer meanwhile.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            written.insert(written.end(), data, data + frames);
            return true;
        });
        for (int k = 0; k < 40; ++k) {
            float* buffer = writer.buffer();
            const int frames = k % 4 + 1;
            for (int i = 0; i < frames; ++i) expected.push_back(buffer[i] = static_cast<float>(k * 10 + i));
            ASSERT_TRUE(writer.submit(frames));
        }
        ASSERT_TRUE(writer.finish());
        EXPECT_EQ(written, expected);
    }
    EXPECT_EQ(written, expected) << "nothing more after finish";
}

TEST(ChunkWriter, AFailedWriteStopsTheRestAndIsReported)
{
    int calls = 0;
    qvhost::ChunkWriter writer(1, [&](const float*, std::int64_t) { return ++calls < 3; });
    int submitted = 0;
    while (submitted < 20) {
        writer.buffer()[0] = 1.0f;
        if (!writer.submit(1)) break;
        ++submitted;
    }
    EXPECT_FALSE(writer.finish());
    EXPECT_EQ(calls, 3) << "no write after the failed one";
    EXPECT_LE(submitted, 4);
}
