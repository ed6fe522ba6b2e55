// qvhost info and plot on the bundle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "tests/host/run_tool.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

// Runs qvhost's info, plot and moduleinfo commands as processes and searches their text, JSON or
// SVG for expected pieces. ASSERT on the exit code comes first in the successful runs, so later
// checks do not work on the output of a failed command. Files go to a ScratchFolder, whose list of
// names at the end shows that failed commands left nothing behind.
TEST(QvhostInfo, ShowsClassesBusesAndParametersThroughThePluginsOwnText)
{
    const ToolRun run = runQvhost({"info", bundlePath()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The pieces span line breaks on purpose: they fix which lines follow each other, so a default
    // printed under the wrong parameter would not match. A missing piece is reported and the loop
    // goes on to the next.
    for (const char* expected : {
             "vendor: Kelvidor\n",
             "  [0] Quorvel vibrato example\n      cid          DBB69834070348D28F1698C599CCBB0D\n"
             "      category     Audio Module Class\n",
             "  [1] Quorvel vibrato example Controller\n",
             "      subcategories Fx|Modulation\n",
             "audio inputs: 1\n  [0] \"Input\", 1 channel, main, active by default, arrangement 0x80000 (mono)\n",
             "audio outputs: 1\n  [0] \"Output\", 1 channel, main",
             "event inputs: 0\n",
             "  Rate (id 1749086688, 0x6840F1E0)\n",
             "      units        Hz\n      default      2.99 Hz",  // the stored default shows as 2.99
             "      range        1.00 to 10.00 Hz\n",
             "  Amount (id 955580568, 0x38F50098)\n",
             "      range        0.00 to 2.00 semi\n",
             "latency: 0 samples\ntail: 0 samples\n",
         })
        EXPECT_NE(run.out.find(expected), std::string::npos) << "missing:\n" << expected << "\nin:\n" << run.out;
}

TEST(QvhostInfo, ListsEveryClassAndDescribesEachAudioClassWithFlagsAndSteps)
{
    const std::string stereo = stereoBundle();
    const ToolRun run = runQvhost({"info", stereo});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A step count is the number of intervals, one less than the values listed: 8 steps give the
    // nine values 0 to 400. The flags are a sum of bits, 65537 being 65536 (bypass) plus 1
    // (automatable), and 9 being 8 (list) plus 1.
    for (const char* expected : {
             "classes: 16\n",
             "  [1] QV Test Stereo Delay Controller\n",
             "  [3] QV Test Stereo Level Controller\n",
             "plug-in: QV Test Stereo Delay\naudio inputs: 1\n  [0] \"Stereo In\", 2 channels, main, active by "
             "default, "
             "arrangement 0x3 (stereo)\n",
             "  Bypass (id 101, 0x65)\n      short title  Byp\n      units        (none)\n      default      Off "
             "(normalized 0)\n      range        Off to On\n      steps        1 (Off, On)\n      flags        65537 "
             "(automatable, bypass)\n",
             "      steps        8 (0, 50, 100, 150, 200, 250, 300, 350, 400)\n",
             "      steps        2 (Clean, Soft, Hard)\n      flags        9 (automatable, list)\n",
             "tail: 19200 samples\nplug-in: QV Test Stereo Level\n",
             "parameters: 3\n",
         })
        EXPECT_NE(run.out.find(expected), std::string::npos) << "missing:\n" << expected << "\nin:\n" << run.out;

    // The class is given in lower case although its name has capitals, so this also needs the
    // match to ignore case.
    const ToolRun one = runQvhost({"info", stereo, "--class", "qv test stereo level", "--json"});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    // The pattern runs from the name through the cid to the buses key, so it matches a described
    // plug-in and not a plain mention of the class elsewhere in the JSON.
    EXPECT_EQ(one.out.find("\"name\": \"QV Test Stereo Delay\",\n      \"cid\": \"6A1E2F304B5C4D6E8F7081920A1B2C3D\",\n"
                           "      \"buses\""),
              std::string::npos)
        << "only the chosen class is described";
    for (const char* expected : {
             "\"vendor\": \"Quorvel tests\"",
             "\"plugins\": [\n    {\n      \"name\": \"QV Test Stereo Level\"",
             "\"title\": \"Bypass\"",
             "\"flagNames\": [\n            \"automatable\",\n            \"bypass\"\n          ]",
             "\"steps\": [\n            \"Clean\",\n            \"Soft\",\n            \"Hard\"\n          ]",
             "\"tail\": 0",
         })
        EXPECT_NE(one.out.find(expected), std::string::npos) << "missing:\n" << expected << "\nin:\n" << one.out;
}

TEST(QvhostPlot, DrawsTheMeasuredPitchSwingAsSvg)
{
    ScratchFolder folder;
    const std::string svg = folder.path("pitch.svg");
    const ToolRun run = runQvhost({"plot", bundlePath(), "--set", "Rate=5", "--set", "Amount=1", "-o", svg});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // At 5 Hz the delay's smoothing passes about 0.55 of the swing: near +-55 cents.
    double lo = 0, hi = 0;
    // sscanf returns how many numbers it converted. Anything but 2 stops the test here, before lo
    // and hi are compared with their starting values.
    ASSERT_EQ(std::sscanf(run.out.c_str(), "pitch swings from %lf to %lf cents", &lo, &hi), 2) << run.out;
    // Amount=1 is one semitone, or 100 cents, and 0.55 of that is 55; the bounds allow 10 cents
    // either way. The downward swing is only required to go below -45.
    EXPECT_GT(hi, 45.0);
    EXPECT_LT(hi, 65.0);
    EXPECT_LT(lo, -45.0);
    const std::string content = fileBytes(svg);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix.
    EXPECT_EQ(content.rfind("<?xml", 0), 0u);
    EXPECT_NE(content.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(content.find("Pitch deviation (cents)"), std::string::npos);
    EXPECT_NE(content.find("Delay implied by it (ms)"), std::string::npos);
    EXPECT_NE(content.find("Rate=5 Amount=1"), std::string::npos);
    EXPECT_NE(content.find("</svg>"), std::string::npos);
}

TEST(QvhostPlot, WithoutAmountThePitchStaysPutAndErrorsLeaveNoFile)
{
    ScratchFolder folder;
    const ToolRun flat = runQvhost({"plot", bundlePath(), "-o", folder.path("flat.svg")});
    ASSERT_EQ(flat.exitCode, 0) << flat.err;
    // Starting at 1 puts both values outside the 0.05 limit, so they pass only once the printed
    // numbers have replaced them.
    double lo = 1, hi = 1;
    ASSERT_EQ(std::sscanf(flat.out.c_str(), "pitch swings from %lf to %lf cents", &lo, &hi), 2) << flat.out;
    EXPECT_LT(std::fabs(lo), 0.05);
    EXPECT_LT(std::fabs(hi), 0.05);

    // Amount ends at 2 semi, so 7 must be refused by name, with the unit in the message.
    const ToolRun bad = runQvhost({"plot", bundlePath(), "--set", "Amount=7", "-o", folder.path("bad.svg")});
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_NE(bad.err.find("qvhost plot: error: --set Amount=7: value 7 semi is outside"), std::string::npos)
        << bad.err;
    const ToolRun nowhere = runQvhost({"plot", bundlePath(), "-o", folder.path("none/p.svg")});
    EXPECT_NE(nowhere.exitCode, 0);
    EXPECT_NE(nowhere.err.find("cannot write to folder"), std::string::npos) << nowhere.err;
    // The one good run left flat.svg; a bad.svg, or a folder named none created for the last run,
    // would show up here.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"flat.svg"});
}

TEST(QvhostModuleInfo, WritesTheGivenVersionAndNothingForABundleThatDoesNotLoad)
{
    ScratchFolder folder;
    const std::string json = folder.path("moduleinfo.json");
    const ToolRun run = runQvhost({"moduleinfo", bundlePath(), "--module-version", "9.8.7.6", "-o", json});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string content = fileBytes(json);
    // The module's own Version key starts at index 31 of this prefix. The next search begins at
    // 40, past that start, and so finds the given version only if it was also written further
    // down.
    EXPECT_EQ(content.rfind("{\n  \"Name\": \"qv_vibrato_fx\",\n  \"Version\": \"9.8.7.6\",\n", 0), 0u) << content;
    // The classes keep the version their factory reports.
    EXPECT_EQ(content.find("\"Version\": \"9.8.7.6\"", 40), std::string::npos) << content;

    // none.vst3 was never created, so loading fails, and the list of names below must not contain
    // none.json.
    const ToolRun missing = runQvhost({"moduleinfo", folder.path("none.vst3"), "-o", folder.path("none.json")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("qvhost moduleinfo: error: "), std::string::npos) << missing.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"moduleinfo.json"});
}
