// The LV2 bundle in the LV2 hosts Debian ships: lv2apply (control values),
// lv2file (the factory presets) and Ardour 7 run headless (its Lua session
// tool: a track bounced through the plug-in) render through it, and their
// output samples are the bits qvhost renders through the VST 3 bundle with
// the same plain values, or with the same factory preset's .vstpreset file.
// Each row prints a line of the comparison table.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "presets/factory_presets.h"
#include "tests/host/run_tool.h"
#include "tests/host/wav_files.h"
#include "tests/support/float_files.h"
#include "tests/support/plugin_bundle.h"
#include "tests/support/seeded_noise.h"

extern char** environ;

using namespace qvtest;

namespace {

// The Lua script below spells out the same URI, so the two must change together.
const char kUri[] = "https://www.kelvidor.example/lv2/qv_vibrato_fx";

// A program from PATH with LV2_PATH set to `lv2Path` alone and the NAME=VALUE
// entries of `more`; its output goes to `log`.
int runWithLv2Path(const std::vector<std::string>& arguments, const std::string& lv2Path, const std::string& log,
                   const std::vector<std::string>& more = {})
{
    std::vector<char*> argv;
    // These pointers borrow the caller's strings, which have to stay alive until the program is
    // started.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = more;
    env.push_back("LV2_PATH=" + lv2Path);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // The name keeps its equals sign, so HOME= cannot match an entry such as HOMEPAGE=.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = name == "LV2_PATH=";
        for (const std::string& m : more) replaced = replaced || m.rfind(name, 0) == 0;
        // An inherited entry is left out when the test sets the same name, so the program does not
        // see two values for it.
        if (!replaced) env.push_back(entry);
    }
    // Pointers are taken only now that env is complete, because a later push_back could move the
    // strings.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of the log as descriptor 1: it makes the error output a copy of that
    // descriptor, so both streams land in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // No process exists in this case, so there is nothing to wait for.
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gives -1, like one that could not be started, so neither passes
    // for exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that holds nothing but a link to the built bundle, as LV2_PATH.
class Lv2Path {
public:
    // A link in a folder of its own keeps the search path narrow: plug-ins installed elsewhere are
    // not found through it.
    Lv2Path() { std::filesystem::create_directory_symlink(QV_LV2_BUNDLE, folder_.path("qv_vibrato_fx.lv2")); }
    std::string path() const { return folder_.path(""); }

private:
    ScratchFolder folder_;
};

std::vector<float> samplesOf(const std::string& path)
{
    const WavContent wav = readWav(path);
    EXPECT_TRUE(wav.ok) << path;
    EXPECT_EQ(wav.channels.size(), 1u) << path;
    // A file that cannot be read or is not mono is reported and gives no samples. Callers
    // therefore also check that a render is not empty, since two empty ones have nothing to differ
    // in.
    return wav.ok && wav.channels.size() == 1 ? wav.channels[0] : std::vector<float>{};
}

void printRow(const std::string& input, int rate, const std::string& values, const std::string& host,
              std::size_t compared, std::size_t differ)
{
    std::printf("| %-22s | %6d | %-28s | qvhost render (VST 3) vs %-22s | %7zu | %zu |\n", input.c_str(), rate,
                values.c_str(), host.c_str(), compared, differ);
}

// Test inputs at a sample rate: the tune qvhost generates, noise, and a
// sine that decays into the subnormal range.
std::vector<std::pair<std::string, std::string>> inputsAt(const ScratchFolder& folder, int rate)
{
    // The rate is part of the file names, so inputs of several rates can share one folder.
    const std::string tag = std::to_string(rate);
    const std::string tune = folder.path("tune_" + tag + ".wav");
    const ToolRun run = runQvhost({"generate", tune, "--seconds", "1.5", "--rate", tag});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Half a second of noise. The seed moves with the rate, for example 12345 + 48000 = 60345, so
    // the rates do not share one noise sequence.
    const std::vector<float> noise =
        seededNoise(static_cast<std::size_t>(rate) / 2, 12345u + static_cast<std::uint32_t>(rate));
    std::vector<float> fading(static_cast<std::size_t>(rate) / 4);
    float level = 1.0f;
    for (std::size_t i = 0; i < fading.size(); ++i, level *= 0.995f)
        fading[i] = level * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    const std::string noiseFile = folder.path("noise_" + tag + ".wav");
    const std::string fadingFile = folder.path("fading_" + tag + ".wav");
    EXPECT_TRUE(writeWav(noiseFile, {noise}, rate));
    EXPECT_TRUE(writeWav(fadingFile, {fading}, rate));
    // The tune has to stay first: the preset test takes its input by index 0.
    return {{"tune", tune}, {"noise", noiseFile}, {"sine into subnormals", fadingFile}};
}

std::string text(double v)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.9g", v);
    return t;
}

}  // namespace

TEST(Lv2Hosts, Lv2applyRendersTheBitsOfTheVst3Render)
{
    // Control values as lv2apply passes them, then the in-range plain
    // values qvhost sets on the VST 3 side (none: the defaults).
    struct Values {
        std::vector<std::string> lv2, vst3;
    };
    // The first five rows use values within the range on both sides. The last two give the LV2
    // side values it must correct itself: a rate that is not a number must sound like 1, a rate of
    // 25 like 10, and an amount of -3 like 0.
    const Values values[] = {
        {{}, {}},
        {{"rate", "1", "amount", "2"}, {"Rate=1", "Amount=2"}},
        {{"rate", "5", "amount", "1"}, {"Rate=5", "Amount=1"}},
        {{"rate", "7.3", "amount", "0.37"}, {"Rate=7.3", "Amount=0.37"}},
        {{"rate", "10", "amount", "2"}, {"Rate=10", "Amount=2"}},
        {{"rate", "nan", "amount", "1.5"}, {"Rate=1", "Amount=1.5"}},
        {{"rate", "25", "amount", "-3"}, {"Rate=10", "Amount=0"}},
    };
    const Lv2Path lv2Path;
    const ScratchFolder folder;
    for (const int rate : {44100, 48000, 96000}) {
        for (const auto& [inputName, input] : inputsAt(folder, rate)) {
            for (const Values& v : values) {
                std::string shown, lv2Shown;
                std::vector<std::string> lv2 = {"lv2apply", "-i", input, "-o", folder.path("lv2.wav")};
                // Names and values alternate in the list, hence the step of two; each pair becomes
                // one -c option with two arguments.
                for (std::size_t i = 0; i < v.lv2.size(); i += 2) {
                    lv2.insert(lv2.end(), {"-c", v.lv2[i], v.lv2[i + 1]});
                    lv2Shown += (i ? " " : "") + v.lv2[i] + "=" + v.lv2[i + 1];
                }
                lv2.push_back(kUri);
                std::vector<std::string> vst3 = {"--quiet"};
                for (const std::string& s : v.vst3) vst3.insert(vst3.end(), {"--set", s});
                SCOPED_TRACE(inputName + " at " + std::to_string(rate) + " Hz, " + lv2Shown);
                // Output names are reused from row to row, so a failed run has to stop the test
                // here. Otherwise the previous row's lv2.wav would be compared.
                ASSERT_EQ(runWithLv2Path(lv2, lv2Path.path(), folder.path("lv2apply.log")), 0)
                    << fileBytes(folder.path("lv2apply.log"));
                const ToolRun run = runQvhost(renderArgs(input, folder.path("vst3.wav"), vst3));
                ASSERT_EQ(run.exitCode, 0) << run.err;
                const std::vector<float> a = samplesOf(folder.path("vst3.wav"));
                const std::vector<float> b = samplesOf(folder.path("lv2.wav"));
                const std::size_t differ = countDiffering(a, b);
                printRow(inputName, rate, lv2Shown.empty() ? "(defaults)" : lv2Shown, "lv2apply (LV2)", a.size(),
                         differ);
                EXPECT_FALSE(a.empty());
                // Equal bits are asked for, not a small error, so a difference in a single sample
                // fails the row.
                EXPECT_EQ(differ, 0u);
            }
        }
    }
}

TEST(Lv2Hosts, Lv2fileRendersEachFactoryPresetAsItsVstpresetDoes)
{
    const Lv2Path lv2Path;
    const ScratchFolder folder;
    const auto inputs = inputsAt(folder, 48000);
    // The tune made at 48000 Hz; the other two inputs are not used here.
    const std::string input = inputs[0].second;
    for (const qvpresets::FactoryPreset& preset : qvpresets::factoryPresets()) {
        SCOPED_TRACE(preset.name);
        // lv2file's blocks of 333 frames against qvhost's default 1024.
        const std::vector<std::string> lv2 = {
            "lv2file",           "-i", input,       "-o", folder.path("lv2.wav"), "-b", "333",
            "--ignore-clipping", "-P", preset.name, kUri};
        ASSERT_EQ(runWithLv2Path(lv2, lv2Path.path(), folder.path("lv2file.log")), 0)
            << fileBytes(folder.path("lv2file.log"));
        // The preset's name is used twice, as lv2file's choice and as the file name, so a preset
        // and its file must be named exactly alike.
        const std::string vstpreset = std::string(QV_FACTORY_PRESETS_DIR) + "/" + preset.name + ".vstpreset";
        const ToolRun run = runQvhost(renderArgs(input, folder.path("vst3.wav"), {"--quiet", "--preset", vstpreset}));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<float> a = samplesOf(folder.path("vst3.wav"));
        const std::vector<float> b = samplesOf(folder.path("lv2.wav"));
        const std::size_t differ = countDiffering(a, b);
        printRow("tune", 48000,
                 std::string("preset ") + preset.name + " (" + text(preset.rate) + "/" + text(preset.amount) + ")",
                 "lv2file -P (LV2)", a.size(), differ);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(differ, 0u);
    }
}

namespace {

// One Ardour session at `rate`: an input made by Ardour's own noise generator
// (white, then pink), bounced to a file; then for each row a track of its own
// that plays that file through a fresh instance of the plug-in with the row's
// control values. The track stays inactive, so the plug-in runs only in its
// bounce, from its activation on, as in a fresh render. Ardour declicks the
// first bounce of a track, so each track first bounces once without the
// plug-in, and once more after it: that last file must be the input itself.
std::string ardourScript(const std::string& session, int rate, const std::vector<std::pair<float, float>>& rows)
{
    // The script is built as text and its only results are the files it writes and the lines it
    // prints. The test finds the files through the lines that start with input, output or fed.
    std::string lua = "AudioEngine:set_backend('None (Dummy)', '', '')\n";
    // The long brackets keep Lua from reading backslashes or quotes in the path as escapes.
    lua += "local s = create_session([[" + session + "]], 'session', " + std::to_string(rate) + ")\n";
    // Returning here does not by itself give a failing exit code; the test notices through the
    // missing input line.
    lua += "if not s then print('no session') return end\n";
    // The length is counted in samples, so a length equal to the rate makes each bounce one second
    // long.
    lua += "local len = " + std::to_string(rate) + "\n";
    lua += "local itt = ARDOUR.InterThreadInfo()\n";
    // Both helpers serve the loops below: one makes an inactive mono track, the other gets from a
    // bounced region to the path of its sound file.
    lua +=
        "local function track(name)\n"
        "  local t = s:new_audio_track(1, 1, nil, 1, name, ARDOUR.PresentationInfo.max_order, "
        "ARDOUR.TrackMode.Normal, true):front()\n"
        "  t:set_active(false, nil)\n"
        "  return t\n"
        "end\n"
        "local function path(region) return region:source(0):to_filesource():path() end\n";
    // ipairs gives kind 1 with noise 0, the white one, and kind 2 with noise 2, the pink one. The
    // kind, not the noise setting, appears in the printed lines. The warm bounce is thrown away
    // and the second one becomes the input.
    lua +=
        "for kind, noise in ipairs({0, 2}) do\n"
        "  local g = track('gen' .. kind)\n"
        "  local gen = ARDOUR.LuaAPI.new_luaproc(s, 'ACE Noise')\n"
        "  g:add_processor_by_index(gen, 0, nil, true)\n"
        "  ARDOUR.LuaAPI.set_processor_param(gen, 0, -6)\n"
        "  ARDOUR.LuaAPI.set_processor_param(gen, 1, noise)\n"
        "  g:to_track():bounce_range(0, len, itt, gen, true, 'warm' .. kind)\n"
        "  local input = g:to_track():bounce_range(0, len, itt, gen, true, 'input' .. kind)\n"
        "  print('input ' .. kind .. ' ' .. path(input))\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row's index goes into the track name, the bounce names and the printed lines, so row
        // 0 of kind 1 is reported as "output 1 0".
        const std::string row = std::to_string(i);
        // Fades are switched off because they would change the samples at the region's ends. The
        // true or false after proc in a bounce says whether the plug-in takes part: warm and fed
        // go without it, out goes through it. Parameter 0 gets the pair's first value, the rate,
        // and parameter 1 the second, the amount.
        lua +=
            "  do\n"
            "    local t = track('row' .. kind .. '_" +
            row +
            "')\n"
            "    local region = ARDOUR.RegionFactory.clone_region(input, true, true)\n"
            "    region:to_audioregion():set_fade_in_active(false)\n"
            "    region:to_audioregion():set_fade_out_active(false)\n"
            "    t:to_track():playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)\n"
            "    local proc = ARDOUR.LuaAPI.new_plugin(s, 'https://www.kelvidor.example/lv2/qv_vibrato_fx', "
            "ARDOUR.PluginType.LV2, '')\n"
            "    if proc:isnil() then print('no plug-in') return end\n"
            "    t:add_processor_by_index(proc, 0, nil, true)\n"
            "    ARDOUR.LuaAPI.set_processor_param(proc, 0, " +
            text(rows[i].first) +
            ")\n"
            "    ARDOUR.LuaAPI.set_processor_param(proc, 1, " +
            text(rows[i].second) +
            ")\n"
            "    t:to_track():bounce_range(0, len, itt, proc, false, 'warm' .. kind .. '_" +
            row +
            "')\n"
            "    local out = t:to_track():bounce_range(0, len, itt, proc, true, 'out' .. kind .. '_" +
            row +
            "')\n"
            "    local fed = t:to_track():bounce_range(0, len, itt, proc, false, 'fed' .. kind .. '_" +
            row +
            "')\n"
            "    print('output ' .. kind .. ' " +
            row +
            " ' .. path(out))\n"
            "    print('fed ' .. kind .. ' " +
            row +
            " ' .. path(fed))\n"
            "  end\n";
    }
    // Closes the loop over the noise kinds, so the rows are written out once but run for both
    // inputs.
    lua += "end\n";
    return lua;
}

// The files the script named, by the start of their line ("input 1", "output 1 0", ...).
std::string fileNamed(const std::string& log, const std::string& key)
{
    // The slash asks for an absolute path, and the space before it keeps "output 1 1" from
    // matching a line for "output 1 10".
    const std::string start = key + " /";
    const std::size_t at = log.find("\n" + start);
    if (at == std::string::npos) return "";
    // Skips the line break, the key and the space, so the slash is kept. For "input 1" found at 0,
    // from is 9 and the result starts with the path's first character.
    const std::size_t from = at + 1 + key.size() + 1;
    // When the last line has no line break, find gives npos and the rest of the log is taken.
    return log.substr(from, log.find('\n', from) - from);
}

}  // namespace

TEST(Lv2Hosts, ArdourRendersTheBitsOfTheVst3Render)
{
    if (access("/usr/bin/ardour7-lua", X_OK) != 0) GTEST_SKIP() << "no Ardour 7 (scripts/install-deps.sh all)";
    // The pairs are rate and amount. 7.3 and 0.37 have no exact float, so this row also shows that
    // both hosts arrive at the same rounded values.
    const std::vector<std::pair<float, float>> rows = {{3.0f, 0.0f}, {1.0f, 2.0f}, {5.0f, 1.0f}, {7.3f, 0.37f}};
    const Lv2Path lv2Path;
    for (const int rate : {44100, 48000, 96000}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        // A new folder for each rate, so a session is not created on top of an earlier one.
        const ScratchFolder folder;
        const std::string script = folder.path("render.lua");
        writeFileBytes(script, ardourScript(folder.path("session"), rate, rows));
        // Ardour gets an empty home of its own, so the settings of the user who runs the tests
        // neither affect the render nor get changed by it.
        const std::string home = folder.path("home");
        std::filesystem::create_directories(home);
        // Unlike the other two hosts, Ardour also gets the system's LV2 folder, placed after the
        // folder with the linked bundle.
        const int code = runWithLv2Path(
            {"ardour7-lua", script}, lv2Path.path() + ":/usr/lib/lv2", folder.path("ardour.log"),
            {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache"});
        // The added line break lets fileNamed find a key on the log's first line too, as it looks
        // for one right after a break.
        const std::string log = "\n" + fileBytes(folder.path("ardour.log"));
        ASSERT_EQ(code, 0) << log;
        for (const char* kind : {"1", "2"}) {
            const std::string input = fileNamed(log, std::string("input ") + kind);
            // Catches a script that gave up early and still ended with exit code 0.
            ASSERT_FALSE(input.empty()) << log;
            const std::vector<float> in = samplesOf(input);
            // Silence in could give silence out from both hosts, and equal results would then
            // prove nothing.
            ASSERT_TRUE(std::any_of(in.begin(), in.end(), [](float x) { return x != 0.0f; })) << "a silent input";
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const std::string key = std::string(kind) + " " + std::to_string(i);
                const std::vector<float> out = samplesOf(fileNamed(log, "output " + key));
                // Compares the bounce without the plug-in to the input. If Ardour had altered the
                // samples on their way, a difference in the render below could not be laid to the
                // plug-in.
                EXPECT_EQ(countDiffering(samplesOf(fileNamed(log, "fed " + key)), in), 0u)
                    << "Ardour fed the plug-in other samples than its input";
                // qvhost reads the file Ardour wrote, so both renders start from the same samples,
                // and text() hands it the same digits the script holds.
                const ToolRun run = runQvhost(renderArgs(
                    input, folder.path("vst3.wav"),
                    {"--quiet", "--set", "Rate=" + text(rows[i].first), "--set", "Amount=" + text(rows[i].second)}));
                ASSERT_EQ(run.exitCode, 0) << run.err;
                const std::vector<float> vst3 = samplesOf(folder.path("vst3.wav"));
                const std::size_t differ = countDiffering(vst3, out);
                printRow(std::string(kind[0] == '1' ? "Ardour white noise" : "Ardour pink noise"), rate,
                         "rate=" + text(rows[i].first) + " amount=" + text(rows[i].second), "Ardour 7 bounce (LV2)",
                         vst3.size(), differ);
                // Keeps a render without samples from passing as one without differences.
                EXPECT_FALSE(vst3.empty());
                EXPECT_EQ(differ, 0u);
            }
        }
    }
}
