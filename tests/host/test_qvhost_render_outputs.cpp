// qvhost render beyond one mono WAV: the tail past the input's end, the
// output's type from its name, a mono file into a stereo plug-in, many files
// into a folder at once, and plug-ins of shapes built elsewhere.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/host/direct_render.h"
#include "tests/host/run_tool.h"
#include "tests/host/wav_files.h"
#include "tests/support/plugin_bundle.h"
#include "tests/support/seeded_noise.h"

using namespace qvtest;

namespace {

// Noise to the very last sample, so the delayed end is loud.
std::vector<float> noiseToTheEnd(std::size_t samples, std::uint32_t seed = 5)
{
    return qvtest::seededNoise(samples, seed, 0.5f);
}

}  // namespace

// The tail is judged against a direct render of the same input padded with zeros. The tool's
// output must be a bit-exact beginning of that render, and whatever the direct render still holds
// after the tool stopped must lie at or below 1e-6.
TEST(QvhostRenderTail, AutoKeepsOurDelayedEndAndStopsAfterHalfASecondBelow120dB)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
    const int rate = 48000;
    const std::vector<float> input = noiseToTheEnd(24000);
    ASSERT_TRUE(writeWav(in, {input}, rate));
    const ToolRun run = runQvhost(renderArgs(in, out, {"--set", "Rate=1", "--set", "Amount=2", "--tail", "auto"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<float> rendered = readWav(out).channels.at(0);

    // The same input followed by two seconds of silence, driven directly.
    std::vector<float> padded = input;
    // 24000 input samples plus 2 * 48000 zeros give 120000 samples, the longest output the length
    // check below accepts.
    padded.resize(input.size() + 2 * rate, 0.0f);
    const std::vector<float> direct = renderDirectly(padded, rate, 1024, {{0, "Rate", 0, 1.0}, {0, "Amount", 0, 2.0}});
    // Both length checks must stop the test: the slice below reads rendered.size() samples out of
    // direct, and the later size differences are unsigned and would wrap if the output were
    // shorter than the input.
    ASSERT_GT(rendered.size(), input.size());
    ASSERT_LE(rendered.size(), direct.size());
    expectSameBits(std::vector<float>(direct.begin(), direct.begin() + static_cast<std::ptrdiff_t>(rendered.size())),
                   rendered, "the render with its tail");
    // The kept end: sound past the input's end, then exactly half a second below -120 dBFS.
    std::size_t lastLoud = 0;
    // Finds the last index above 1e-6, which is -120 dBFS because 20 * log10(1e-6) = -120. Quiet
    // samples leave it unchanged, so a zero crossing inside the sound does not end the sound.
    for (std::size_t i = 0; i < rendered.size(); ++i)
        if (std::fabs(rendered[i]) > 1e-6f) lastLoud = i;
    EXPECT_GT(lastLoud, input.size() + 100) << "the delayed end of the input is kept";
    // Counts the samples after the last loud one. With lastLoud at 24300, for example, the output
    // must hold 24300 + 1 + 24000 = 48301 samples.
    EXPECT_EQ(rendered.size() - 1 - lastLoud, static_cast<std::size_t>(rate / 2));
    // The part the tool did not write must be quiet as well; sound here would mean that the half
    // second of silence was only a gap.
    for (std::size_t i = rendered.size(); i < direct.size(); ++i)
        ASSERT_LE(std::fabs(direct[i]), 1e-6f) << "sound after the end at sample " << i;
    EXPECT_NE(run.out.find(std::to_string(rendered.size() - input.size()) + " of them past the input's end"),
              std::string::npos)
        << run.out;
}

TEST(QvhostRenderTail, SecondsAddExactlyThatAndAReportedTailIsRenderedWhole)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    ASSERT_TRUE(writeWav(in, {noiseToTheEnd(4800)}, 48000));
    ASSERT_EQ(runQvhost(renderArgs(in, folder.path("a.wav"), {"--tail", "0.25"})).exitCode, 0);
    // 0.25 s * 48000 = 12000 samples on top of the input's 4800.
    EXPECT_EQ(readWav(folder.path("a.wav")).channels.at(0).size(), 4800u + 12000u);
    // The stereo delay reports 0.4 s of tail; its default delay is 250 ms.
    const ToolRun run = runQvhost({"render", stereoBundle(), in, folder.path("b.wav"), "--class",
                                   "QV Test Stereo Delay", "--tail", "auto", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"tailFrames\": 19200"), std::string::npos) << run.out;
    // The reported 0.4 s * 48000 gives the 19200. The delayed sound ends about 12000 samples after
    // the input, so a stop half a second after the last sound would add about 36000 samples
    // instead.
    EXPECT_EQ(readWav(folder.path("b.wav")).channels.at(0).size(), 4800u + 19200u);
    // A tail that is neither a number nor auto ends with exit code 2, while the formats refused
    // further down end with 1.
    EXPECT_EQ(runQvhost(renderArgs(in, folder.path("c.wav"), {"--tail", "soon"})).exitCode, 2);
}

TEST(QvhostRenderFormats, TheOutputsTypeFollowsItsNameOrFormatAndBits)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    const std::vector<float> input = noiseToTheEnd(4800);
    ASSERT_TRUE(writeWav(in, {input}, 48000));
    const std::vector<float> direct = renderDirectly(input, 48000, 1024);
    // The rows include an upper-case extension and one that says nothing of the type, where
    // --format decides. A tolerance is one step of the integer format, 1 / 2^23 for 24 bits and 1
    // / 2^15 for 16; the float files must match exactly.
    const struct {
        const char* name;
        std::vector<std::string> extra;
        int format;
        double tolerance;  // against the float render; negative for a lossy codec
    } rows[] = {
        {"out.wav", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0},
        {"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 1.0 / (1 << 23)},
        {"out.AIFF", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 0},
        {"out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS, -1},
        {"out16.wav", {"--bits", "16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0 / (1 << 15)},
        {"out.data", {"--format", "caf"}, SF_FORMAT_CAF | SF_FORMAT_FLOAT, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = runQvhost(renderArgs(in, folder.path(row.name), row.extra));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const WavContent out = readWav(folder.path(row.name));
        EXPECT_EQ(out.format, row.format);
        ASSERT_EQ(out.channels.size(), 1u);
        // Holds for the lossy row too, and lets the loop below index both vectors alike.
        ASSERT_EQ(out.channels[0].size(), direct.size());
        // Vorbis does not give back the samples it was fed, so that row ends after type, channel
        // count and length.
        if (row.tolerance < 0) continue;
        double worst = 0;
        for (std::size_t i = 0; i < direct.size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(out.channels[0][i]) - direct[i]));
        EXPECT_LE(worst, row.tolerance);
    }
}

TEST(QvhostRenderFormats, TypesAndSampleFormatsItCannotWriteAreRefusedAndNothingIsLeft)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    ASSERT_TRUE(writeWav(in, {noiseToTheEnd(480)}, 48000));
    // The messages are searched for as parts of the error output. The rows keep apart an unknown
    // extension, an unknown --format, a bit depth off the list, bits given to a codec that has
    // none, and a pairing libsndfile cannot write.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {renderArgs(in, folder.path("out.xyz")),
         "cannot tell the audio type of " + folder.path("out.xyz") + " from its extension .xyz; choose one of wav"},
        {renderArgs(in, folder.path("out.wav"), {"--format", "tape"}), "--format tape is no audio type"},
        {renderArgs(in, folder.path("out.wav"), {"--bits", "12"}), "--bits 12: expected 8, 16, 24, 32"},
        {renderArgs(in, folder.path("out.ogg"), {"--bits", "16"}), "--bits does not apply to ogg files"},
        {renderArgs(in, folder.path("out.flac"), {"--bits", "float"}),
         "libsndfile cannot write flac files with 32-bit float samples"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        const ToolRun run = runQvhost(row.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        // Checked after each row, so a file created before the refusal shows up under the row that
        // left it.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
    }
}

TEST(QvhostRenderChannels, AMonoFileFeedsEveryInputOfAStereoPluginWhoseOutputsAreWrittenAsTheyAre)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    const std::vector<float> input = noiseToTheEnd(30000);
    ASSERT_TRUE(writeWav(in, {input}, 48000));
    // The bypass set through the value text its controller shows (and does not read back).
    const ToolRun bypassed = runQvhost(
        {"render", stereoBundle(), in, folder.path("a.wav"), "--class", "QV Test Stereo Level", "--set", "Bypass=On"});
    ASSERT_EQ(bypassed.exitCode, 0) << bypassed.err;
    const WavContent a = readWav(folder.path("a.wav"));
    ASSERT_EQ(a.channels.size(), 2u);
    expectSameBits(input, a.channels[0], "left, bypassed");
    // The right output is the one that would differ if the mono file had reached the first input
    // alone.
    expectSameBits(input, a.channels[1], "right, bypassed");

    // Half the level, 100 ms of delay: each output is the input, later and halved.
    const ToolRun delayed =
        runQvhost({"render", stereoBundle(), in, folder.path("b.wav"), "--class", "QV Test Stereo Delay", "--set",
                   "Level=50", "--set", "Delay=100", "--set", "shape=clean"});
    ASSERT_EQ(delayed.exitCode, 0) << delayed.err;
    const WavContent b = readWav(folder.path("b.wav"));
    ASSERT_EQ(b.channels.size(), 2u);
    std::vector<float> expected(input.size(), 0.0f);
    // 100 ms * 48000 = 4800 samples, so expected[4800] is input[0] * 0.5 and the 4800 before it
    // stay zero. The vector keeps the input's length because no --tail is given, so the delayed
    // end is not written.
    for (std::size_t i = 4800; i < input.size(); ++i) expected[i] = input[i - 4800] * 0.5f;
    expectSameBits(expected, b.channels[0], "left, delayed");
    expectSameBits(expected, b.channels[1], "right, delayed");

    const ToolRun wrong = runQvhost({"render", stereoBundle(), in, folder.path("c.wav"), "--class",
                                     "QV Test Stereo Level", "--set", "Bypass=maybe"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("\"maybe\" is not a number or a value of Bypass (Off, On)"), std::string::npos)
        << wrong.err;
}

TEST(QvhostRenderBatch, EveryInputIntoTheFolderFailuresListedAndTheRestRendered)
{
    ScratchFolder folder;
    const std::string outDir = folder.path("out");
    std::filesystem::create_directory(outDir);
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; ++i) {
        inputs.push_back(folder.path("in" + std::to_string(i) + ".wav"));
        // The lengths run from 9000 to 13000 samples, so results swapped between two jobs could
        // not pass the comparison below.
        ASSERT_TRUE(writeWav(inputs.back(), {testSignal(9000 + 1000 * i, 48000, i + 1)}, 48000));
    }
    const std::string broken = folder.path("broken.wav");
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before the tool opens it.
    std::ofstream(broken) << "not audio\n";
    // The helper's second path is the output elsewhere. With --output-dir the paths are inputs, so
    // broken.wav becomes one of the six files.
    std::vector<std::string> args = renderArgs(inputs[0], broken);
    args.insert(args.end(), inputs.begin() + 1, inputs.end());
    args.insert(args.end(), {"--output-dir", outDir, "--set", "Amount=1", "--jobs", "3"});
    const ToolRun run = runQvhost(args);
    // One failed file is enough for exit code 1, although the other five are still rendered and
    // compared below.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("rendered 5 of 6 files into " + outDir + "; failed: " + broken + "\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.err.find("qvhost render: error: " + broken + ": cannot read " + broken + " as audio"),
              std::string::npos)
        << run.err;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::vector<float> direct =
            renderDirectly(testSignal(9000 + 1000 * i, 48000, i + 1), 48000, 1024, {{0, "Amount", 0, 1.0}});
        expectSameBits(direct, readWav(outDir + "/in" + std::to_string(i) + ".wav").channels.at(0), "batch output");
    }
    EXPECT_FALSE(std::filesystem::exists(outDir + "/broken.wav"));

    // One readable and one unreadable input give the counts 1 and 1. in0.wav is rendered a second
    // time, over the output of the first run.
    const ToolRun json = runQvhost(renderArgs(inputs[0], broken, {"--output-dir", outDir, "--json"}));
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_NE(json.out.find("\"rendered\": 1,\n  \"failed\": 1,"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"input\": \"" + broken + "\",\n      \"output\": \"" + outDir +
                            "/broken.wav\",\n      \"result\": \"fail\",\n      \"error\": \"cannot read"),
              std::string::npos)
        << json.out;
    // Two inputs of one name would write one output: refused before anything runs.
    const ToolRun clash = runQvhost(renderArgs(inputs[0], folder.path("out/../in0.wav"), {"--output-dir", outDir}));
    // Exit code 2 marks a command refused as a whole, where a file that fails gives 1. The two
    // paths are spelled differently but both end in in0.wav.
    EXPECT_EQ(clash.exitCode, 2) << clash.err;
    EXPECT_NE(clash.err.find("would both be written to " + outDir + "/in0.wav"), std::string::npos) << clash.err;
}

// The long delay sounds 2.75 s after its input (2.5 s fixed, 250 ms of its
// Delay) and reports a tail of 0: a half-second input ends with the output
// still silent. --tail auto stopped there, half a second later.
TEST(QvhostRenderForeign, TailAutoWaitsForAPlugInThatIsStillSilentWhenTheInputEnds)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
    constexpr int rate = 48000;
    ASSERT_TRUE(writeWav(in, {noiseToTheEnd(rate / 2)}, rate));
    const ToolRun run =
        runQvhost({"render", stereoBundle(), in, out, "--class", "QV Test Long Delay", "--tail", "auto"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<float> rendered = readWav(out).channels.at(1);
    // firstLoud starts at the output's size to mean none found, so a silent output fails the next
    // check.
    std::size_t firstLoud = rendered.size(), lastLoud = 0;
    for (std::size_t i = 0; i < rendered.size(); ++i)
        if (std::fabs(rendered[i]) > 1e-6f) firstLoud = std::min(firstLoud, i), lastLoud = i;
    // 2 * 48000 + 36000 = 132000, the 2.75 s in samples.
    EXPECT_EQ(firstLoud, 2 * rate + rate * 3 / 4) << "the delayed input is in the output";
    // The 24000 input samples that start at 132000 end at 155999.
    EXPECT_EQ(lastLoud, firstLoud + rate / 2 - 1);
    // 155999 + 1 + 24000 = 180000 samples in all.
    EXPECT_EQ(rendered.size(), lastLoud + 1 + rate / 2) << "then half a second below -120 dBFS";
}

// Its controller checks a --set against plain values of 0 to 1 and shows
// them as 0.0 to 200.0 %: the refusal named the shown range only.
TEST(QvhostRenderForeign, ASettingOutsideTheRangeNamesTheRangeItIsCheckedAgainst)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav");
    ASSERT_TRUE(writeWav(in, {noiseToTheEnd(4800)}, 48000));
    const std::vector<std::string> render = {
        "render", stereoBundle(), in, folder.path("out.wav"), "--class", "QV Test Plain Normalized", "--set"};
    // The command ends with --set, so the one string added is its value, and args.back() can later
    // swap it for another.
    std::vector<std::string> args = render;
    args.push_back("Level=150");
    const ToolRun refused = runQvhost(args);
    EXPECT_NE(refused.exitCode, 0);
    // 150 lies within the shown range of 0.0 to 200.0 but outside the plain range of 0 to 1, so
    // the message has to give both.
    EXPECT_NE(refused.err.find("--set Level=150: value 150 % is outside the range of Level: its controller's plain "
                               "values run from 0 to 1 (shown as 0.0 to 200.0 %)"),
              std::string::npos)
        << refused.err;
    args.back() = "Level=0.75";
    EXPECT_EQ(runQvhost(args).exitCode, 0);
}
