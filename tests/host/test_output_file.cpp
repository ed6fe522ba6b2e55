// Writing chunks on a thread of their own: every chunk reaches the file's
// writer whole and in order while the caller fills the next, and a failed
// write stops the rest. Outputs put in place together: all of them, or none.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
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

namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// On Linux each output is exchanged with the file it replaces; elsewhere
// (the Windows build runs this too) the older file is moved aside. Either
// way a failure of the second output puts the first one back.
TEST(OutputFile, OutputsArePutInPlaceAllTogetherOrNotAtAll)
{
    const fs::path root = fs::temp_directory_path() / ("qv-together-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "audio");
    struct Case {
        const char* name;
        bool olderAudio;
        bool secondFails;
    };
    for (const Case& c : {Case{"both replaced", true, false}, Case{"second fails, older audio kept", true, true},
                          Case{"second fails, no older audio", false, true}}) {
        SCOPED_TRACE(c.name);
        const fs::path audio = root / "audio" / "out.wav";
        const fs::path stateFolder = root / "state";
        fs::remove(audio);
        fs::remove_all(stateFolder);
        fs::remove_all(root / "moved");
        fs::create_directories(stateFolder);
        if (c.olderAudio) writeText(audio, "older audio");
        writeText(stateFolder / "state.bin", "older state");
        qvhost::OutputFile first, second;
        ASSERT_TRUE(first.create(audio.string())) << first.error();
        ASSERT_TRUE(second.create((stateFolder / "state.bin").string(), "--state-out")) << second.error();
        ASSERT_TRUE(first.write("new audio", 9) && second.write("new state", 9));
        ASSERT_TRUE(first.finish() && second.finish());
        // The state's folder goes away with its temporary file: its rename cannot work.
        if (c.secondFails) fs::rename(stateFolder, root / "moved");
        std::string error;
        const bool committed = qvhost::commitTogether({&first, &second}, error);
        EXPECT_EQ(committed, !c.secondFails) << error;
        if (c.secondFails) {
            EXPECT_NE(error.find("--state-out"), std::string::npos) << error;
            EXPECT_EQ(contentOf(audio), c.olderAudio ? "older audio" : "(missing)");
            EXPECT_EQ(contentOf(root / "moved" / "state.bin"), "older state");
        } else {
            EXPECT_EQ(contentOf(audio), "new audio");
            EXPECT_EQ(contentOf(stateFolder / "state.bin"), "new state");
            EXPECT_EQ(namesIn(stateFolder), std::vector<std::string>{"state.bin"});
        }
        EXPECT_EQ(namesIn(root / "audio"),
                  c.olderAudio ? std::vector<std::string>{"out.wav"} : std::vector<std::string>{})
            << "a temporary or older file was left beside the audio";
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
