// qvhost's command words: a missing or unknown command or subcommand is
// named with the real ones, and a build without audio files says that
// render and generate are not built in.
#include <gtest/gtest.h>

#include "tests/host/run_tool.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

// Starts the qvhost executable with faulty and plain command lines and compares how it exits and
// what it prints. Rows of Case go to expectFirstLines, which runs one process per row and checks
// exit code, first error line and an empty standard output; a second executable passes through the
// same helper by its path. A rejected command line is expected to end with 2, a command the build
// lacks with 1, help and version with 0.
struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // the whole first line of standard error
};

// An empty program means the usual qvhost through runQvhost, otherwise it is the path of the
// executable to start. The checks are EXPECT, so one failing row does not hide the rows after it.
void expectFirstLines(const std::string& program, const std::vector<Case>& rows)
{
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolRun run = program.empty() ? runQvhost(row.args) : runProgram(program, row.args);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        // Without a newline find gives npos and substr then returns the whole text, so the
        // comparison also works on a message that has no line end.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), row.message);
        EXPECT_EQ(run.out, "");
    }
}

const std::string kCommands = "the commands are info, render, check, plot, preset, generate, moduleinfo";

}  // namespace

TEST(QvhostCommandLine, AMissingOrUnknownCommandIsNamedWithTheRealOnes)
{
    // In the control character row the C++ escape stops at the n, which is no hex digit, so the
    // argument holds a single byte 0x1B. The message must show it as the four printable characters
    // \x1B.
    expectFirstLines(
        "", {
                {"no command", {}, 2, "qvhost: error: no command given; " + kCommands + "; run qvhost --help for more"},
                {"mistyped command",
                 {"rendr", bundlePath()},
                 2,
                 "qvhost: error: unknown command \"rendr\"; " + kCommands + "; run qvhost --help for more"},
                {"control characters in the word",
                 {"re\x1bnder"},
                 2,
                 "qvhost: error: unknown command \"re\\x1Bnder\"; " + kCommands + "; run qvhost --help for more"},
                {"option before the command",
                 {"--fast", "render"},
                 2,
                 "qvhost: error: unknown option \"--fast\" before the command; " + kCommands +
                     "; run qvhost --help for more"},
                {"no subcommand",
                 {"preset"},
                 2,
                 "qvhost preset: error: no subcommand given; the subcommands are save, show; run qvhost preset "
                 "--help for more"},
                {"mistyped subcommand",
                 {"preset", "sav", "x.vstpreset"},
                 2,
                 "qvhost preset: error: unknown subcommand \"sav\"; the subcommands are save, show; run qvhost "
                 "preset --help for more"},
                {"command without its argument",
                 {"render"},
                 2,
                 "qvhost render: error: BUNDLE is required; run qvhost render --help for the options"},
                {"subcommand without its argument",
                 {"preset", "show"},
                 2,
                 "qvhost preset show: error: FILE is required; run qvhost preset show --help for the options"},
            });
}

TEST(QvhostCommandLine, HelpAndVersionStillAnswer)
{
    // The first element spells out its type because the loop deduces the list type from it; the
    // bare braces after it cannot supply one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--version"}, {"preset", "--help"}, {"render", "-h"}}) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        const ToolRun run = runQvhost(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_NE(run.out.find("qvhost"), std::string::npos) << run.out;
    }
}

TEST(QvhostCommandLine, ABuildWithoutAudioFilesSaysRenderAndGenerateAreNotBuiltIn)
{
    const std::string without = QV_HOST_WITHOUT_AUDIO_FILES_EXE;
    const std::string why =
        " is not built into this qvhost: it was built without libsndfile, which reads and "
        "writes its audio files";
    // The command list is written out here because kCommands also names render and generate, which
    // this build must not offer.
    expectFirstLines(
        without, {
                     {"render", {"render", bundlePath(), "in.wav", "out.wav"}, 1, "qvhost render: error: render" + why},
                     {"generate", {"generate", "tune.wav"}, 1, "qvhost generate: error: generate" + why},
                     {"mistyped command",
                      {"rendr"},
                      2,
                      "qvhost: error: unknown command \"rendr\"; the commands are info, check, plot, "
                      "preset, moduleinfo; run qvhost --help for more"},
                 });
    const ToolRun help = runProgram(without, {"--help"});
    EXPECT_NE(help.out.find("render" + why + "."), std::string::npos) << help.out;
    // Every other command is there.
    EXPECT_EQ(runProgram(without, {"info", bundlePath()}).exitCode, 0);
}
