// What a batch render (--output-dir, many files at once) tells about each
// file: the reason a file failed, from that file's own open, and the note
// that an input was cut short, as a single render gives them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "tests/host/direct_render.h"
#include "tests/host/run_tool.h"
#include "tests/host/wav_files.h"

using namespace qvtest;

namespace {

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

}  // namespace

// Random bytes among good files, sixteen at once: libsndfile keeps the error
// of a failed open in one place for the whole process, which the other
// threads' opens overwrite ("No Error").
TEST(QvhostBatchReports, EachFailureGivesTheReasonOfItsOwnOpen)
{
    ScratchFolder folder;
    const std::string outDir = folder.path("out");
    std::filesystem::create_directory(outDir);
    std::mt19937 random(22);
    std::vector<std::string> inputs;
    for (int i = 0; i < 640; ++i) {
        inputs.push_back(folder.path("in" + std::to_string(i) + ".wav"));
        if (i % 2 == 0) {
            ASSERT_TRUE(writeWav(inputs.back(), {testSignal(64, 48000, static_cast<std::uint32_t>(i) + 1)}, 48000));
            continue;
        }
        std::string bytes(64 + random() % 512, '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        writeFileBytes(inputs.back(), bytes);
    }
    std::vector<std::string> args = renderArgs(inputs[0], inputs[1]);
    args.insert(args.end(), inputs.begin() + 2, inputs.end());
    args.insert(args.end(), {"--output-dir", outDir, "--jobs", "16"});
    const ToolRun run = runQvhost(args);
    EXPECT_EQ(run.exitCode, 1);
    std::size_t failures = 0;
    for (const std::string& line : lines(run.err)) {
        if (line.find("qvhost render: error: ") != 0) continue;
        ++failures;
        EXPECT_EQ(line.find("No Error"), std::string::npos) << line;
        EXPECT_NE(line.find(" as audio: "), std::string::npos) << line;
    }
    EXPECT_EQ(failures, 320u) << run.err;
}

// One input whose header promises more frames than it holds: the batch
// notes it as a single render does, and its summary says so.
TEST(QvhostBatchReports, AnInputCutShortIsNotedAndCountedInTheSummary)
{
    ScratchFolder folder;
    const std::string outDir = folder.path("out");
    std::filesystem::create_directory(outDir);
    const std::string whole = folder.path("whole.wav"), cut = folder.path("cut.wav");
    ASSERT_TRUE(writeWav(whole, {testSignal(4800, 48000)}, 48000));
    ASSERT_TRUE(writeWav(cut, {testSignal(4800, 48000)}, 48000));
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 4 * 800);  // 800 float frames gone

    const ToolRun single = runQvhost(renderArgs(cut, folder.path("single.wav")));
    ASSERT_EQ(single.exitCode, 0) << single.err;
    const std::string note = "qvhost render: note: " + cut +
                             ": its header gives sizes the file does not hold (cut short, or a wrong header); "
                             "rendered the 4000 frames it holds\n";
    ASSERT_NE(single.err.find(note), std::string::npos) << single.err;

    const ToolRun batch = runQvhost(renderArgs(whole, cut, {"--output-dir", outDir}));
    EXPECT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_NE(batch.err.find(note), std::string::npos) << batch.err;
    EXPECT_EQ(batch.out, "rendered 2 of 2 files into " + outDir + ", 1 of them from an input cut short: " + cut + "\n");

    const ToolRun json = runQvhost(renderArgs(whole, cut, {"--output-dir", outDir, "--json"}));
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"cutShort\": 1,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"note\": \"" + cut + ": its header gives sizes the file does not hold"),
              std::string::npos)
        << json.out;
}
