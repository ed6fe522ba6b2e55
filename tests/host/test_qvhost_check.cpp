// qvhost check: passes on the bundle and on the second plug-in (with the
// warnings its recommended checks give), is right about the shapes of
// plug-ins built elsewhere, and names the check that a deliberately broken
// build of either fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

#include "tests/host/run_tool.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

// The tag ("PASS  ", "FAIL  ", "WARN  ") and the check's name of each result
// line in the tool's output, in order.
std::vector<std::pair<std::string, std::string>> resultLines(const std::string& out)
{
    // Relies on the fixed layout of a result line: a tag padded to six characters, then the
    // check's name as the first word. "PASS  bus-counts" gives the pair "PASS  " and "bus-counts".
    // Headings, indented messages and the summary do not start with a tag and are skipped. Cutting
    // at 6 cannot throw, since a line that gets that far has matched a six-character tag.
    std::vector<std::pair<std::string, std::string>> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::string tag = line.substr(0, 6);
        if (tag != "PASS  " && tag != "FAIL  " && tag != "WARN  ") continue;
        std::istringstream words(line.substr(6));
        std::string name;
        words >> name;
        found.emplace_back(std::move(tag), std::move(name));
    }
    return found;
}

// Check names and whether each passed.
std::vector<std::pair<std::string, bool>> results(const std::string& out)
{
    std::vector<std::pair<std::string, bool>> found;
    // A warning counts as not passed here, so a test that wants true for each name also rules out
    // warnings.
    for (const auto& [tag, name] : resultLines(out)) found.emplace_back(name, tag == "PASS  ");
    return found;
}

// The names on lines tagged `tag`.
std::set<std::string> tagged(const std::string& out, const std::string& tag)
{
    // A set makes the comparison independent of the order in which the checks ran.
    std::set<std::string> names;
    for (const auto& [lineTag, name] : resultLines(out))
        if (lineTag == tag) names.insert(name);
    return names;
}

// The second plug-in offers several audio classes, so the tests have to choose one by name.
const std::string kDelayClass = "QV Test Stereo Delay";

std::size_t listedChecks()
{
    // Takes the number of checks from the tool itself, one line for each, so the tests need no new
    // number when a check is added. EXPECT is used because ASSERT can return only from a void
    // function.
    const ToolRun list = runQvhost({"check", "--list"});
    EXPECT_EQ(list.exitCode, 0);
    return static_cast<std::size_t>(std::count(list.out.begin(), list.out.end(), '\n'));
}

}  // namespace

TEST(QvhostCheck, EveryCheckPassesOnTheBundle)
{
    const ToolRun run = runQvhost({"check", bundlePath()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto found = results(run.out);
    const std::size_t listed = listedChecks();
    // The loop below sees just the lines that were printed; without this count a check that
    // silently did not run would go unnoticed.
    EXPECT_EQ(found.size(), listed) << "every listed check runs";
    for (const auto& [name, pass] : found) EXPECT_TRUE(pass) << name;
    EXPECT_NE(run.out.find(std::to_string(listed) + " of " + std::to_string(listed) + " checks passed"),
              std::string::npos);
}

TEST(QvhostCheck, StrictTooOnOurBundleAndWarningsOnlyForTheRecommendedOnTheSecondPlugin)
{
    // Under --strict a warning makes the exit code 1, so 0 here means that the bundle gives no
    // warnings at all.
    EXPECT_EQ(runQvhost({"check", bundlePath(), "--strict"}).exitCode, 0);
    // Both classes of the second plug-in read older, shorter states and have a
    // bypass whose controller does not read its own "Off": two warnings.
    for (const std::string& cls : {kDelayClass, std::string("QV Test Stereo Level")}) {
        SCOPED_TRACE(cls);
        const ToolRun run = runQvhost({"check", stereoBundle(), "--class", cls});
        // Warnings alone leave the exit code at 0; the strict run of the same class further down
        // turns the same two into exit code 1.
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(tagged(run.out, "FAIL  "), std::set<std::string>{}) << run.out;
        EXPECT_EQ(tagged(run.out, "WARN  "), (std::set<std::string>{"bad-state-refused", "value-text"})) << run.out;
        EXPECT_NE(run.out.find("warnings: bad-state-refused, value-text"), std::string::npos) << run.out;
        const ToolRun strict = runQvhost({"check", stereoBundle(), "--class", cls, "--strict"});
        EXPECT_EQ(strict.exitCode, 1) << strict.out;
        EXPECT_NE(strict.out.find("warnings (failing under --strict)"), std::string::npos) << strict.out;
    }
}

TEST(QvhostCheck, JsonGivesEachChecksNameLevelResultAndMessage)
{
    const ToolRun run = runQvhost({"check", stereoBundle(), "--class", kDelayClass, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The JSON must be the first thing on standard output, with no heading before it.
    EXPECT_EQ(run.out.rfind("{", 0), 0u) << run.out;
    // The longer fragments span several lines, indentation included, so that name, level, result
    // and message are shown to belong to one entry rather than merely to occur somewhere.
    for (const char* expected :
         {"\"class\": \"QV Test Stereo Delay\"", "\"result\": \"pass\"", "\"warnings\": 2", "\"failed\": 0",
          "\"name\": \"bad-state-refused\",\n      \"level\": \"recommended\",\n      "
          "\"result\": \"warn\",\n      \"message\": \"the processor accepts a state cut to half",
          "\"name\": \"state-roundtrip\",\n      \"level\": \"required\",\n      "
          "\"result\": \"pass\",\n      \"message\": \"\""})
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\nin:\n" << run.out;
    // Counts the entries by their "name" key. The class is written under "class", so it does not
    // add to the count, which must equal the number of listed checks.
    std::size_t names = 0;
    for (std::size_t at = 0; (at = run.out.find("\"name\": ", at)) != std::string::npos; ++at) ++names;
    EXPECT_EQ(names, listedChecks());
    EXPECT_EQ(run.out.find("PASS  "), std::string::npos) << "no text lines with --json";
}

TEST(QvhostCheck, BrokenBuildsFailTheNamedCheck)
{
    // `fault` is just the label shown when a row fails, `args` follows the word "check", and
    // `mustFail` is the complete set of failing checks, so one failure too many breaks the test as
    // surely as one too few.
    const struct {
        const char* fault;
        std::vector<std::string> args;
        std::vector<std::string> mustFail;
    } rows[] = {
        {"setState drops its data", {QV_FAULT_DROP_STATE_BUNDLE}, {"state-roundtrip", "state-while-processing"}},
        {"the process call ignores automation",
         {QV_FAULT_IGNORE_AUTOMATION_BUNDLE},
         {"automation", "controller-state"}},
        {"a loaded state is never taken up",
         {stereoBundle("state_never_applied"), "--class", kDelayClass},
         {"state-roundtrip", "state-while-processing"}},
        // One process call after a load is all a plug-in is given to take it up.
        {"a loaded state taken up a process call late",
         {stereoBundle("state_taken_up_late"), "--class", kDelayClass},
         {"state-roundtrip", "state-while-processing"}},
        {"an arrangement accepted but not taken up",
         {stereoBundle("arrangement_not_taken"), "--class", kDelayClass},
         {"bus-arrangements"}},
        {"NaN for silence",
         {stereoBundle("nan_output"), "--class", kDelayClass},
         {"block-sizes", "output-finite", "sample-rates"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        std::vector<std::string> args = {"check"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun run = runQvhost(args);
        // Exit code 1 means that the checks ran and at least one failed; a wrong choice of class
        // ends with 2 instead.
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        // Exactly the checks that see the fault.
        EXPECT_EQ(tagged(run.out, "FAIL  "), std::set<std::string>(row.mustFail.begin(), row.mustFail.end()))
            << run.out;
        EXPECT_NE(run.out.find("; failed: "), std::string::npos) << run.out;
        // The lifecycle and parameter checks have nothing to do with any of the faults.
        const std::set<std::string> passedChecks = tagged(run.out, "PASS  ");
        // Looks for these under PASS because the comparison above covers failures alone: a check
        // that merely warned or did not run would slip through it.
        for (const char* name : {"function-tables", "bus-counts", "parameter-conversions"})
            EXPECT_TRUE(passedChecks.count(name)) << name << "\n" << run.out;
    }
}

// Only a build with a leak detector can see a leak; each check runs in a
// child that ends without exit handlers, so the child asks for the report.
TEST(QvhostCheck, ALeakInsideAForkedCheckFailsIt)
{
#if !defined(__SANITIZE_ADDRESS__)
    // GTEST_SKIP returns from the test, so without the sanitizer the lines below are compiled but
    // not run.
    GTEST_SKIP() << "qvhost is built without a leak detector";
#endif
    // This build of the plug-in leaks its delay lines, so each check that activates it should
    // fail.
    const ToolRun run = runQvhost({"check", stereoBundle("lines_leaked"), "--class", kDelayClass});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    const std::set<std::string> failedChecks = tagged(run.out, "FAIL  ");
    // Every activation allocates the delay lines; these checks activate.
    for (const char* name : {"activate-twice", "block-sizes", "state-while-processing"})
        EXPECT_TRUE(failedChecks.count(name)) << name << "\n" << run.out;
    // A check that does not meet the leak still passes: the leak is charged to the check in whose
    // child it happened, not to the whole run.
    EXPECT_TRUE(tagged(run.out, "PASS  ").count("bus-counts")) << run.out;
    // The check's own message goes to standard output, while the sanitizer's full report with its
    // details arrives on standard error.
    EXPECT_NE(run.out.find("memory was allocated and never freed"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("LeakSanitizer"), std::string::npos) << run.err;
}

TEST(QvhostCheck, SeveralAudioClassesNeedClassByNameOrIdentifier)
{
    const ToolRun none = runQvhost({"check", stereoBundle()});
    // Not choosing among several classes is a usage error, exit code 2, and no check result is
    // involved.
    EXPECT_EQ(none.exitCode, 2);
    // Each class is listed with its name and identifier, so that either can be copied into
    // --class. The text compared here stops after the second of the eight.
    EXPECT_NE(none.err.find("qvhost check: error: the module offers 8 audio classes; choose one with --class NAME or "
                            "--class CID: QV Test Stereo Delay (6A1E2F304B5C4D6E8F7081920A1B2C3D), QV Test Stereo "
                            "Level (7B2F30415C6D4E7F908192A31B2C3D4E)"),
              std::string::npos)
        << none.err;
    const ToolRun unknown = runQvhost({"check", stereoBundle(), "--class", "Reverb"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("--class Reverb: no audio class of this name or identifier"), std::string::npos)
        << unknown.err;
    // An identifier in any letter case, with dashes and braces.
    const ToolRun byCid = runQvhost(
        {"check", stereoBundle(), "--class", "{7b2f3041-5c6d-4e7f-9081-92a31b2c3d4e}", "--only", "bus-counts"});
    // With case, dashes and braces set aside, these are the same 32 digits as those listed for QV
    // Test Stereo Level above, so that class must be the one chosen. One quick check is enough,
    // since the choice of class is what is tested.
    EXPECT_EQ(byCid.exitCode, 0) << byCid.err;
    EXPECT_NE(byCid.out.find(": QV Test Stereo Level\n"), std::string::npos) << byCid.out;
}

TEST(QvhostCheck, OnlyRunsTheNamedChecksAndRefusesUnknownNames)
{
    // The names are given in the reverse of the list's order on purpose, to show that the order of
    // the options does not decide the order of the run.
    const ToolRun one = runQvhost({"check", bundlePath(), "--only", "state-roundtrip", "--only", "bus-counts"});
    EXPECT_EQ(one.exitCode, 0) << one.out;
    const auto found = results(one.out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, "bus-counts");  // in the list's order
    EXPECT_EQ(found[1].first, "state-roundtrip");

    const ToolRun unknown = runQvhost({"check", bundlePath(), "--only", "no-such-check"});
    // An unknown check name is reported as a failed check with exit code 1, unlike an unknown
    // class, which gives 2. A misspelt name therefore cannot pass by running nothing.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.out.find("FAIL  no-such-check"), std::string::npos) << unknown.out;
}

// Classes with the shapes of plug-ins built elsewhere, each of which an
// earlier qvhost check failed (the fault it made, in `fault`): every check
// passes, with the two warnings every class of the test plug-in gives, and
// says so where it cannot tell.
struct ForeignShape {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* test;
    // Passed to --class as it stands, so it must match the name the module gives.
    const char* className;
    // Shown as the trace of a failing test; nothing is compared with it.
    const char* fault;
    std::set<std::string> alsoWarned;                        // beyond the two every class gives
    // The words must be the beginning of the message printed under the check's line.
    std::vector<std::pair<std::string, std::string>> notes;  // check, words of what it says
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ForeignShape. Without it a failing case would print the raw bytes of the struct.
void PrintTo(const ForeignShape& shape, std::ostream* os) { *os << shape.className; }

// Adds nothing to the base; it exists to tie the tests to the table of shapes.
class QvhostCheckForeignShape : public ::testing::TestWithParam<ForeignShape> {};

TEST_P(QvhostCheckForeignShape, PassesWhatItShouldAndFailsNothing)
{
    const ForeignShape& shape = GetParam();
    SCOPED_TRACE(shape.fault);
    const ToolRun run = runQvhost({"check", stereoBundle(), "--class", shape.className});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(tagged(run.out, "FAIL  "), std::set<std::string>{}) << run.out;
    std::set<std::string> warned = {"bad-state-refused", "value-text"};
    warned.insert(shape.alsoWarned.begin(), shape.alsoWarned.end());
    // The sets must be equal, so a warning that has disappeared fails the test just as a new one
    // does.
    EXPECT_EQ(tagged(run.out, "WARN  "), warned) << run.out;
    for (const auto& [check, words] : shape.notes) {
        // The two spaces in front are the end of the padded tag. They keep the search from
        // stopping at the same name in the summary, where a single space precedes it, as in
        // "silence-after-reset, automation".
        const std::size_t line = run.out.find("  " + check + " ");
        ASSERT_NE(line, std::string::npos) << check << "\n" << run.out;
        // The message stands on the line after the result, indented by six spaces. Comparing 6 +
        // words.size() characters checks its beginning and leaves the rest of the line free.
        const std::size_t next = run.out.find('\n', line);
        EXPECT_EQ(run.out.compare(next + 1, 6 + words.size(), "      " + words), 0)
            << check << ": " << words << "\nin:\n"
            << run.out;
    }
}

// A note does not imply a warning. For the instrument, both checks that cannot tell keep the tag
// PASS, so its set of further warnings is empty; the dither class has two notes but one further
// warning, block-size-consistency.
const ForeignShape kForeignShapes[] = {
    {"ToggleWhosePlainValueIsTheNormalized",
     "QV Test Plain Normalized",
     "controller-state called 0.75 and 1.0 of a toggle two settings: the controller's plain value is the normalized "
     "one, and only the step rule min(steps, floor(v * (steps + 1))) makes them one step",
     {},
     {}},
    {"DryLeftWetRight",
     "QV Test Dry Left Wet Right",
     "automation compared output channel 0 only, which is the dry input here",
     {},
     {}},
    {"InstrumentWithoutAudioInput",
     "QV Test Instrument",
     "automation failed an instrument, silent without notes either way",
     {},
     {{"automation", "cannot tell: an instrument (sub-categories \"Instrument|Synth\") hears no notes"},
      {"silence-after-reset", "cannot tell: an instrument (sub-categories \"Instrument|Synth\") hears no notes"}}},
    {"LongDelayWithNoReportedTail",
     "QV Test Long Delay",
     "automation rendered a second and the reported tail (0): both outputs silent before the delay of 2.5 s",
     {},
     {}},
    {"MidiMappedParameterOutsideTheState",
     "QV Test MIDI Mapped",
     "controller-state expected the Mod Wheel, mapped to MIDI controller 1 and kept in no state, back through the "
     "state",
     {},
     {}},
    {"RandomDither",
     "QV Test Dither",
     "block-size-consistency blamed blocks of 1 for what two renders in blocks of 64 already show, and "
     "silence-after-reset failed the dither of silence that a fresh instance gives too",
     {"block-size-consistency"},
     {{"block-size-consistency",
       "not deterministic: two fresh instances given the same input and automation in "
       "blocks of 64 differ at sample 0"},
      {"silence-after-reset", "cannot tell: a fresh instance given silence sounds"}}},
};

// Names the cases after their shape, so the last one ends in /RandomDither instead of /5 and keeps
// its name when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Shapes, QvhostCheckForeignShape, ::testing::ValuesIn(kForeignShapes),
                         [](const ::testing::TestParamInfo<ForeignShape>& info) { return info.param.test; });

TEST(QvhostCheck, ASummaryNamesTheChecksThatCannotTell)
{
    const ToolRun run = runQvhost({"check", stereoBundle(), "--class", "QV Test Instrument"});
    // The line break at the end shows that these two are the whole list and that it closes the
    // summary line.
    EXPECT_NE(run.out.find("; cannot tell: silence-after-reset, automation\n"), std::string::npos) << run.out;
    // In the JSON a check that cannot tell has the result "pass"; the beginning of its message is
    // what sets it apart from a real pass, whose message is empty.
    const ToolRun json = runQvhost({"check", stereoBundle(), "--class", "QV Test Instrument", "--json"});
    EXPECT_NE(json.out.find("\"name\": \"automation\",\n      \"level\": \"required\",\n      \"result\": "
                            "\"pass\",\n      \"message\": \"cannot tell: "),
              std::string::npos)
        << json.out;
}
