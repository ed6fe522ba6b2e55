// qvhost preset save / show and render --preset, run as a user runs them:
// a saved preset renders exactly what --set renders, a file as hosts write it
// loads, damaged or foreign presets are refused and nothing is written.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>

#include "presets/factory_presets.h"
#include "tests/host/run_tool.h"
#include "tests/host/wav_files.h"
#include "tests/presets/preset_bytes.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

// Runs qvhost command lines and judges them by exit code, printed text and the files they leave.
// The accepting tests pass a preset through "preset show" for its values, and most of the sound
// checks render one input twice, with the preset and with direct settings, and compare the
// samples. The refusal test prepares damaged files first, then checks after each run that the
// folder holds the same names and the good preset the same bytes. Helpers record failures without
// ending the test, so later messages may follow from an earlier one.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A short test tune to render, in the scratch folder.
std::string tune(const ScratchFolder& folder)
{
    const std::string in = folder.path("in.wav");
    const ToolRun run = runQvhost({"generate", in, "--seconds", "1"});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a string. After a failure the path is still returned, and
    // the render that reads it fails as well.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return in;
}

// The samples of one render with these extra arguments, as bit patterns
// (the files themselves differ in the time stamp of their peak chunk).
std::vector<std::uint32_t> render(const ScratchFolder& folder, const std::string& in, const std::string& name,
                                  const std::vector<std::string>& extra)
{
    const std::string out = folder.path(name);
    // The block size is the same for each call, so two renders of one input can differ only
    // through what `extra` sets.
    const ToolRun run = runQvhost(renderArgs(in, out, joined({"--quiet", "--block", "300"}, extra)));
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    const WavContent wav = readWav(out);
    // A failed read is reported here, so two renders that both come back empty, and therefore
    // equal, still fail the test.
    EXPECT_TRUE(wav.ok && wav.channels.size() == 1) << name;
    // As integers, -0.0 and 0.0 count as different and a NaN sample equals itself, neither of
    // which holds when floats are compared.
    std::vector<std::uint32_t> bits;
    for (const auto& channel : wav.channels)
        for (const float sample : channel) bits.push_back(std::bit_cast<std::uint32_t>(sample));
    return bits;
}

// Searches for each line with its newline, in no particular order. The end of the line is thus
// fixed but the start is open, so a caller may pass just the tail of a line, as the factory preset
// test does with the text from "Hz" on.
void expectLines(const std::string& text, const std::vector<std::string>& lines, const std::string& what)
{
    for (const std::string& line : lines)
        EXPECT_NE(text.find(line + "\n"), std::string::npos) << what << ": no line \"" << line << "\" in\n" << text;
}

}  // namespace

TEST(QvhostPreset, SavedPresetShowsItsValuesAndRendersLikeTheSettings)
{
    ScratchFolder folder;
    const std::string in = tune(folder);
    const std::string raw = folder.path("raw.state");
    // Two 32-bit floats with the low byte first: 00 00 E0 40 is 0x40E00000, which is 7, and 00 00
    // C0 3F is 0x3FC00000, which is 1.5.
    writeFileBytes(raw, {0x00, 0x00, 0xE0, 0x40, 0x00, 0x00, 0xC0, 0x3F});  // Rate 7, Amount 1.5
    // A parameter that is not set keeps its default, so "Amount alone" shows Rate at 3 Hz. In the
    // last row the setting is applied on top of the raw state: Amount 1.5 becomes 0.25 while Rate
    // stays 7. The display text can sit a hundredth below the plain value, as 6.99 for 7 and 0.24
    // for 0.25, so both are spelled out.
    const struct {
        const char* name;
        std::vector<std::string> save;    // preset save options
        std::vector<std::string> direct;  // render options giving the same sound
        std::vector<std::string> shown;
    } rows[] = {
        {"both parameters",
         {"--set", "Rate=4.7", "Amount=0.6"},
         {"--set", "Rate=4.7", "Amount=0.6"},
         {"  Rate: 4.69 Hz (plain value 4.7)", "  Amount: 0.60 semi (plain value 0.6)"}},
        {"Amount alone",
         {"--set", "Amount=2"},
         {"--set", "Amount=2"},
         {"  Rate: 3.00 Hz (plain value 3)", "  Amount: 2.00 semi (plain value 2)"}},
        {"ends of the ranges",
         {"--set", "Rate=10", "Amount=0"},
         {"--set", "Rate=10", "Amount=0"},
         {"  Rate: 10.00 Hz (plain value 10)", "  Amount: 0.00 semi (plain value 0)"}},
        {"a raw state, then one setting",
         {"--state-in", raw, "--set", "Amount=0.25"},
         {"--state-in", raw, "--set", "Amount=0.25"},
         {"  Rate: 6.99 Hz (plain value 7)", "  Amount: 0.24 semi (plain value 0.25)"}},
    };
    int n = 0;
    for (const auto& row : rows) {
        // A new file name per row, so a save that wrote nothing cannot be covered up by the preset
        // of the row before.
        const std::string preset = folder.path("row" + std::to_string(++n) + ".vstpreset");
        const ToolRun save = runQvhost(joined({"preset", "save", bundlePath(), preset, "--name", row.name}, row.save));
        ASSERT_EQ(save.exitCode, 0) << row.name << ": " << save.err;

        const ToolRun show = runQvhost({"preset", "show", preset, bundlePath()});
        ASSERT_EQ(show.exitCode, 0) << row.name << ": " << show.err;
        expectLines(show.out,
                    joined({"class id: DBB69834070348D28F1698C599CCBB0D", "  PlugInName: Quorvel vibrato example",
                            "  PlugInCategory: Fx|Modulation", std::string("  Name: ") + row.name},
                           row.shown),
                    row.name);

        const auto withPreset = render(folder, in, "preset.wav", {"--preset", preset});
        const auto direct = render(folder, in, "direct.wav", row.direct);
        // Comparing inside EXPECT_TRUE keeps raw sample bits out of the failure message.
        EXPECT_TRUE(withPreset == direct) << row.name << ": render --preset differs from render " << row.direct[0];
    }
}

TEST(QvhostPreset, FileAsHostsWriteItLoads)
{
    ScratchFolder folder;
    const std::string in = tune(folder);
    const std::string preset = folder.path("host.vstpreset");
    writeFileBytes(preset, kHostPreset);
    const ToolRun show = runQvhost({"preset", "show", preset, bundlePath()});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    // The header takes 48 bytes and the state 8, so the empty "Cont" chunk and the list both start
    // at 56. The state bytes are the floats 3 and 1, low byte first: the chunk stores plain
    // values, not normalized ones.
    expectLines(
        show.out,
        {"chunks: 2, list at offset 56", "  \"Comp\" offset 48, 8 bytes: processor state, 00 00 40 40 00 00 80 3F",
         "  \"Cont\" offset 56, 0 bytes: controller state", "  Rate: 3.00 Hz (plain value 3)",
         "  Amount: 1.00 semi (plain value 1)"},
        "host's preset");
    EXPECT_TRUE(render(folder, in, "preset.wav", {"--preset", preset}) ==
                render(folder, in, "direct.wav", {"--set", "Rate=3", "Amount=1"}));
}

TEST(QvhostPreset, RefusalsSayWhatIsWrongAndWriteNothing)
{
    ScratchFolder folder;
    const std::string in = tune(folder);
    const std::string out = folder.path("out.wav");
    // Takes the bytes by value and returns the path, so the caller can go on changing its buffer
    // for the next file.
    auto file = [&](const char* name, std::vector<unsigned char> bytes) {
        writeFileBytes(folder.path(name), bytes);
        return folder.path(name);
    };
    // Reset to the good preset before each edit, so that a file has one defect and its message can
    // have one cause.
    std::vector<unsigned char> bytes = kHostPreset;
    putText(bytes, 8, "3498B6DB0307D2488F1698C599CCBB0D");  // the Windows bytes hexed in memory order
    const std::string wrongOrder = file("wrong-order.vstpreset", bytes);
    bytes = kHostPreset;
    putText(bytes, 8, "461B91DD1FB64AA9B1B5846A929E886E");  // the controller's class
    const std::string controllerClass = file("controller.vstpreset", bytes);
    bytes = kHostPreset;
    // Changes the size field of the list entry, which follows 4 bytes of id and 8 of offset. Bytes
    // 52 to 55 then belong to no chunk, which the reader accepts, so the refusal comes from the
    // processor and not from the file check.
    put(bytes, kCompEntry + 12, 4, 8);  // a 4-byte state
    const std::string shortState = file("short.vstpreset", bytes);
    bytes = kHostPreset;
    // The list starts at 56 and its id and count end at 64, which leaves 6 bytes, less than one
    // 20-byte entry. Hence the message says that the file holds 0 of the 2 declared.
    bytes.resize(70);
    const std::string truncated = file("truncated.vstpreset", bytes);
    const std::string good = file("good.vstpreset", kHostPreset);
    const std::string raw = file("raw.state", {0, 0, 0x40, 0x40, 0, 0, 0, 0});

    const struct {
        const char* name;
        std::vector<std::string> args;
        // Searched for as part of the error output, so a row may give just the telling piece. It
        // is a std::string because several messages contain a scratch path.
        std::string message;
        int exitCode = 1;  // 2: the command line itself is wrong
    } rows[] = {
        {"other byte order of the class id", renderArgs(in, out, {"--preset", wrongOrder}),
         "qvhost render: error: --preset " + wrongOrder +
             ": the preset is for class 3498B6DB0307D2488F1698C599CCBB0D, not Quorvel vibrato example "
             "(DBB69834070348D28F1698C599CCBB0D); its class id text has the bytes of a Windows identifier in "
             "memory order, which no host loads"},
        {"another class",
         {"preset", "show", controllerClass, bundlePath()},
         "qvhost preset show: error: " + controllerClass +
             ": the preset is for class 461B91DD1FB64AA9B1B5846A929E886E"},
        {"state the processor refuses", renderArgs(in, out, {"--preset", shortState}),
         "the processor refuses the preset's \"Comp\" state (4 bytes): kResultFalse (1)"},
        {"truncated file", renderArgs(in, out, {"--preset", truncated}),
         "qvhost render: error: --preset " + truncated +
             ": truncated: the chunk list declares 2 entries, the file holds 0"},
        {"truncated file shown",
         {"preset", "show", truncated},
         "qvhost preset show: error: " + truncated + ": truncated"},
        {"preset and raw state together", renderArgs(in, out, {"--preset", good, "--state-in", raw}),
         "--preset and --state-in both set the state; give one", 2},
        {"a preset given as a raw state", renderArgs(in, out, {"--state-in", good}),
         "; the file is a .vstpreset: give it with --preset"},
        {"render over the preset", renderArgs(in, good, {"--preset", good}), "is the --preset file"},
        {"save with a value out of range",
         {"preset", "save", bundlePath(), folder.path("new.vstpreset"), "--set", "Rate=99"},
         "qvhost preset save: error: --set Rate=99"},
        {"save over the raw state", {"preset", "save", bundlePath(), raw, "--state-in", raw}, "is the --state-in file"},
    };
    // Taken after the inputs are written and before the first run, so an additional name must come
    // from the tool.
    const std::vector<std::string> before = folder.names();
    for (const auto& row : rows) {
        // A list of names does not reveal an overwritten file, so the preset's content is compared
        // too; the row that renders onto `good` depends on this.
        const std::string kept = fileBytes(good);
        const ToolRun run = runQvhost(row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << row.name << ": " << run.err;
        EXPECT_EQ(folder.names(), before) << row.name << " left a file";
        EXPECT_EQ(fileBytes(good), kept) << row.name;
    }
}

TEST(QvhostPreset, FactoryPresetsHoldTheTableAndLoad)
{
    const auto presets = qvpresets::factoryPresets();
    // With an empty table the loop would check nothing and the test would pass.
    ASSERT_FALSE(presets.empty());
    for (const qvpresets::FactoryPreset& p : presets) {
        // The file is found by the name in the table, so an entry without a matching file fails at
        // "preset show".
        const std::string path = std::string(QV_FACTORY_PRESETS_DIR) + "/" + p.name + ".vstpreset";
        const ToolRun show = runQvhost({"preset", "show", path, bundlePath()});
        ASSERT_EQ(show.exitCode, 0) << p.name << ": " << show.err;
        char rate[64], amount[64];
        // Only the end of the line is built: the rounded display text before the unit is left out,
        // and the plain value is compared to seven significant digits.
        std::snprintf(rate, sizeof rate, "Hz (plain value %.7g)", p.rate);
        std::snprintf(amount, sizeof amount, "semi (plain value %.7g)", p.amount);
        expectLines(show.out, {rate, amount, std::string("  Name: ") + p.name, "format version: 1"}, p.name);
    }
}

// A module of two audio classes (the test plug-in): the preset commands need
// --class, write the chosen class's id and load only into that class.
TEST(QvhostPreset, ClassesOfAnotherModuleAreChosenWithClass)
{
    ScratchFolder folder;
    const std::string stereo = stereoBundle();
    const std::string preset = folder.path("level.vstpreset");
    const ToolRun unchosen = runQvhost({"preset", "save", stereo, preset});
    EXPECT_EQ(unchosen.exitCode, 2) << unchosen.err;
    EXPECT_NE(unchosen.err.find("choose one with --class"), std::string::npos) << unchosen.err;
    const ToolRun save =
        runQvhost({"preset", "save", stereo, preset, "--class", "QV Test Stereo Level", "--set", "Level=50"});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    const ToolRun show = runQvhost({"preset", "show", preset, stereo, "--class", "QV Test Stereo Level"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    expectLines(show.out,
                {"class id: 7B2F30415C6D4E7F908192A31B2C3D4E", "  PlugInName: QV Test Stereo Level",
                 "  Level: 50.0 % (plain value 50)"},
                "stereo level preset");
    // Module and file are the same as before, so the class id in the preset alone decides. The
    // exit code is 1 and not 2 because the command line itself is in order.
    const ToolRun other = runQvhost({"preset", "show", preset, stereo, "--class", "QV Test Stereo Delay"});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.err.find("the preset is for class 7B2F30415C6D4E7F908192A31B2C3D4E, not QV Test Stereo Delay"),
              std::string::npos)
        << other.err;
}
