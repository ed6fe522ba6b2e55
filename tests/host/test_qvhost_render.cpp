// qvhost render, run as a user runs it, against the bundle driven directly.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/host/direct_render.h"
#include "tests/host/run_tool.h"
#include "tests/host/wav_files.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

// Runs qvhost render as a process on generated WAV files and compares its samples bit for bit with
// renderDirectly, which is given the same signal, rate, block size and parameter points. A case
// writes its input into a ScratchFolder, builds the command line with renderArgs, runs it and
// reads the result back through monoOutput. The failure cases instead compare file names and bytes
// before and after the run, so that a refused render is seen to change nothing.
std::vector<float> monoOutput(const std::string& path)
{
    WavContent out = readWav(path);
    EXPECT_TRUE(out.ok) << path;
    EXPECT_EQ(out.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT) << path << " is not 32-bit float WAV";
    EXPECT_EQ(out.channels.size(), 1u);
    // The checks above are EXPECT, because ASSERT cannot be used in a function that returns a
    // value. Control therefore gets here even for an unreadable file, and the empty vector avoids
    // indexing a channel that is not there.
    return out.channels.empty() ? std::vector<float>() : out.channels[0];
}

// What reading the file gives, so 16-bit input is compared after decoding.
std::vector<float> decoded(const std::string& path) { return readWav(path).channels.at(0); }

}  // namespace

TEST(QvhostRender, OutputEqualsTheBundleDrivenDirectlyBitForBit)
{
    const struct {
        const char* name;
        int rate;
        int subtype;
        std::int32_t block;  // 0: the default of 1024
        // settings is what the command line says and points is the same thing for the direct
        // render, so the two must be changed together. The second row reaches Rate through its
        // hexadecimal id and Amount in lower case.
        std::vector<std::string> settings;
        // A point is the block's index, the parameter, the sample offset inside that block and the
        // plain value. A value given with --set belongs at block 0, offset 0.
        std::vector<BlockPoint> points;
    } rows[] = {
        {"float at 44100 Hz, blocks of 256",
         44100,
         SF_FORMAT_FLOAT,
         256,
         {"--set", "Rate=5", "--set", "Amount=1"},
         {{0, "Rate", 0, 5.0}, {0, "Amount", 0, 1.0}}},
        {"16-bit at 96000 Hz, default blocks",
         96000,
         SF_FORMAT_PCM_16,
         0,
         {"--set", "amount=2", "--set", "0x6840F1E0=1"},
         {{0, "Amount", 0, 2.0}, {0, "Rate", 0, 1.0}}},
        {"24-bit at 22050 Hz, blocks of 1, default parameters", 22050, SF_FORMAT_PCM_24, 1, {}, {}},
        {"float at 48000 Hz, blocks of 4096, Rate at its top",
         48000,
         SF_FORMAT_FLOAT,
         4096,
         {"--set", "Rate=10", "--set", "Amount=0.5"},
         {{0, "Rate", 0, 10.0}, {0, "Amount", 0, 0.5}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchFolder folder;
        const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
        // 13/10 of the rate is 1.3 s and comes out whole for each rate used, for example 22050 *
        // 13 / 10 = 28665 samples. The printed "rendered 1.30 s" relies on that.
        ASSERT_TRUE(
            writeWav(in, {testSignal(static_cast<std::size_t>(row.rate * 13 / 10), row.rate)}, row.rate, row.subtype));
        std::vector<std::string> extra = row.settings;
        // Block 0 leaves the option out, so qvhost's own default is what runs. The direct render
        // below then has to use 1024, or blocks and parameter changes would no longer line up.
        if (row.block) extra.insert(extra.end(), {"--block", std::to_string(row.block)});
        const ToolRun run = runQvhost(renderArgs(in, out, extra));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("rendered 1.30 s"), std::string::npos) << run.out;
        EXPECT_EQ(readWav(out).rate, row.rate);
        const std::vector<float> expected =
            renderDirectly(decoded(in), row.rate, row.block ? row.block : 1024, row.points);
        expectSameBits(expected, monoOutput(out), row.name);
    }
}

TEST(QvhostRender, AutomationPointsLandInTheirBlockAtTheirOffset)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav"), automation = folder.path("auto.txt");
    const int rate = 44100;
    ASSERT_TRUE(writeWav(in, {testSignal(66150, rate)}, rate));  // 1.5 s
    // A bare number is a sample index and a trailing s means seconds. The lines also mix tabs,
    // blanks, an empty line, comments and different letter case, and sample 1500 stands before
    // 1100, so the result depends on sorting by time.
    std::ofstream(automation) << "# time parameter value\n"
                                 "0        amount  1     # wins over --set Amount=2 at sample 0\n"
                                 "1000     Rate    7\n"
                                 "\n"
                                 "1500     Rate    9\n"
                                 "1100\tRate\t3\n"
                                 "0.5s     Amount  2\n"
                                 "0.75s    AMOUNT  0.5\n"
                                 "2s       Rate    1     # after the end: not used\n";
    const ToolRun run =
        runQvhost(renderArgs(in, out, {"--block", "512", "--automation", automation, "--set", "Amount=2"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 2 s is sample 88200 and the input ends at 66150. Such a point brings a message on standard
    // error but does not fail the run, hence the exit code 0 above.
    EXPECT_NE(run.err.find("1 automation point lies at or after the end"), std::string::npos) << run.err;

    // Block b holds samples [512 b, 512 b + 512); the offset is the rest.
    const std::vector<BlockPoint> points = {
        {0, "Amount", 0, 1.0},     // sample 0
        {1, "Rate", 488, 7.0},     // sample 1000
        {2, "Rate", 76, 3.0},      // sample 1100, sorted before 1500
        {2, "Rate", 476, 9.0},     // sample 1500
        {43, "Amount", 34, 2.0},   // 0.5 s = sample 22050
        {64, "Amount", 307, 0.5},  // 0.75 s = sample 33075
    };
    // Traced for two points: 1500 = 2 * 512 + 476 gives block 2, offset 476, and 33075 = 64 * 512
    // + 307 gives block 64, offset 307. The direct render takes the signal from memory, not from
    // the file, so the bits agree only if in.wav stores the samples without loss.
    expectSameBits(renderDirectly(testSignal(66150, rate), rate, 512, points), monoOutput(out), "automated render");
    // And the automation did change the sound.
    EXPECT_NE(renderDirectly(testSignal(66150, rate), rate, 512), monoOutput(out));
}

TEST(QvhostRender, StateSavedAfterOneRenderReproducesItWhenLoaded)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), state = folder.path("state.bin");
    ASSERT_TRUE(writeWav(in, {testSignal(48000, 48000)}, 48000));
    ToolRun first =
        runQvhost(renderArgs(in, folder.path("a.wav"), {"--set", "Rate=5", "--set", "Amount=1", "--state-out", state}));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The explicit length is needed because the bytes include zeros, the first one among them;
    // without it the string would be empty. The state is eight bytes, Rate before Amount, each a
    // little-endian 32-bit float.
    const std::string expected("\x00\x00\xA0\x40\x00\x00\x80\x3F", 8);  // 5.0f, 1.0f
    EXPECT_EQ(fileBytes(state), expected);
    // No --set is passed here, so Rate and Amount can only come from the state file. Adding one
    // would let the test pass without the state being loaded.
    ToolRun second = runQvhost(renderArgs(in, folder.path("b.wav"), {"--state-in", state}));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    expectSameBits(monoOutput(folder.path("a.wav")), monoOutput(folder.path("b.wav")), "render from the saved state");
}

TEST(QvhostRender, ChannelPicksOneChannelOfAMultichannelFile)
{
    ScratchFolder folder;
    const std::string in = folder.path("stereo.wav"), out = folder.path("out.wav");
    const std::vector<float> left = testSignal(30000, 48000, 1), right = testSignal(30000, 48000, 2);
    ASSERT_TRUE(writeWav(in, {left, right}, 48000));
    // Channels are counted from 1, so 2 selects the second vector written, right, and the direct
    // render is fed with that one.
    const ToolRun run = runQvhost(renderArgs(in, out, {"--channel", "2", "--set", "Amount=1.5", "--block", "300"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectSameBits(renderDirectly(right, 48000, 300, {{0, "Amount", 0, 1.5}}), monoOutput(out), "channel 2");
}

TEST(QvhostRender, FailuresSayWhyWriteNothingAndLeaveTheInputAlone)
{
    ScratchFolder folder;
    const std::string mono = folder.path("mono.wav"), stereo = folder.path("stereo.wav");
    const std::string text = folder.path("notes.wav"), link = folder.path("link.wav");
    const std::string badLine = folder.path("bad-line.txt"), badName = folder.path("bad-name.txt");
    const std::string badState = folder.path("bad.state");
    ASSERT_TRUE(writeWav(mono, {testSignal(4800, 48000)}, 48000));
    ASSERT_TRUE(writeWav(stereo, {testSignal(4800, 48000), testSignal(4800, 48000, 3)}, 48000));
    std::ofstream(text) << "not audio\n";
    // The error_code overload reports failure through noLinks instead of throwing, so a system
    // without symbolic links still runs the other rows.
    std::error_code noLinks;  // wine makes none
    std::filesystem::create_symlink(mono, link, noLinks);
    // The short line is the second one, which is why the expected message carries :2: after the
    // file name.
    std::ofstream(badLine) << "0 Rate 5\n12 Rate\n";
    std::ofstream(badName) << "0 Depth 5\n";
    std::ofstream(badState) << "abc";
    // Taken once the inputs exist and before the first run. Each row must leave exactly this list,
    // so a fixture added later has to be created above this line.
    const std::vector<std::string> fixtures = folder.names();
    const std::string out = folder.path("out.wav");

    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {"missing input", renderArgs(folder.path("none.wav"), out),
         "input file " + folder.path("none.wav") + " does not exist"},
        {"unreadable input", renderArgs(text, out), "cannot read " + text + " as audio"},
        {"multichannel input", renderArgs(stereo, out),
         "has 2 channels but the plug-in takes 1 channel; pick one with --channel N (1 to 2)"},
        {"channel past the last", renderArgs(stereo, out, {"--channel", "3"}),
         "--channel 3: " + stereo + " has 2 channels"},
        {"unknown parameter", renderArgs(mono, out, {"--set", "Depth=1"}),
         "unknown parameter \"Depth\" (known: Rate, Amount)"},
        {"value above the range", renderArgs(mono, out, {"--set", "Amount=2.5"}),
         "value 2.5 semi is outside the range of Amount: 0.00 to 2.00 semi"},
        {"value below the range", renderArgs(mono, out, {"--set", "Rate=0"}),
         "value 0 Hz is outside the range of Rate: 1.00 to 10.00 Hz"},
        {"value that is no number", renderArgs(mono, out, {"--set", "Rate=fast"}), "\"fast\" is not a number"},
        {"setting without a value", renderArgs(mono, out, {"--set", "Rate"}), "expected NAME=VALUE"},
        {"output in a missing folder", renderArgs(mono, folder.path("no/such/out.wav")),
         "cannot write to folder " + folder.path("no/such")},
        {"output is the input", renderArgs(mono, mono), "is the input file"},
        {"output is a link to the input", renderArgs(mono, link), "is the input file"},
        {"automation line too short", renderArgs(mono, out, {"--automation", badLine}),
         badLine + ":2: expected TIME PARAMETER VALUE"},
        {"automation for an unknown parameter", renderArgs(mono, out, {"--automation", badName}),
         badName + ":1: unknown parameter \"Depth\""},
        {"missing automation file", renderArgs(mono, out, {"--automation", folder.path("none.txt")}),
         "cannot open automation file"},
        {"state the plug-in refuses", renderArgs(mono, out, {"--state-in", badState}),
         "the processor refuses the state"},
        {"block size 0", renderArgs(mono, out, {"--block", "0"}), "--block: expected a whole number from 1 to 1048576"},
        {"missing bundle", {"render", folder.path("none.vst3"), mono, out}, "is not a folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without the link its path would be an ordinary new output and the render would have no
        // reason to refuse it. Only that row ends in link, so comparing the last argument is
        // enough to pick it out.
        if (noLinks && row.args.back() == link) continue;
        // Two rows name the input itself as output, directly and through the link. Comparing bytes
        // catches an input that was truncated or rewritten, which the list of names cannot show.
        const std::string monoBefore = fileBytes(mono), stereoBefore = fileBytes(stereo);
        const ToolRun run = runQvhost(row.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find("qvhost render: error: "), std::string::npos) << run.err;
        // The message is searched for, not compared whole, so a row can give just the part that
        // tells its cause from the others.
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(folder.names(), fixtures) << "a file was left behind";
        EXPECT_EQ(fileBytes(mono), monoBefore);
        EXPECT_EQ(fileBytes(stereo), stereoBefore);
    }
}

TEST(QvhostRender, AFailedRenderKeepsAnOlderOutputAsItWas)
{
    ScratchFolder folder;
    const std::string in = folder.path("in.wav"), out = folder.path("out.wav");
    ASSERT_TRUE(writeWav(in, {testSignal(4800, 48000)}, 48000));
    std::ofstream(out) << "older output";
    // Amount ends at 2, so 9 is refused. The old text in out is not audio, which makes any
    // overwriting plain to see.
    EXPECT_NE(runQvhost(renderArgs(in, out, {"--set", "Amount=9"})).exitCode, 0);
    EXPECT_EQ(fileBytes(out), "older output");
    // A successful one replaces it.
    EXPECT_EQ(runQvhost(renderArgs(in, out)).exitCode, 0);
    // 4800 samples is the length of the input, so the old text was replaced by a complete render
    // and not merely added to.
    EXPECT_EQ(monoOutput(out).size(), 4800u);
}
