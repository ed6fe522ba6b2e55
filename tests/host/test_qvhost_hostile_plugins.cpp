// qvhost against plug-ins that answer a call the hostile way: counts no
// plug-in can mean, a hundred thousand parameters, a call that never
// returns and a crash inside the process call. Every command ends, with a
// message of its own that names the count or the call.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/run_tool.h"

using namespace qvtest;

namespace {

// qvhost must end long before this; a run still going is killed and fails.
constexpr int kDeadlineSeconds = 400;

std::vector<std::string> withClass(std::vector<std::string> args, const std::string& name)
{
    args.insert(args.end(), {"--class", "QV Hostile " + name});
    return args;
}

ToolRun runHostile(const std::vector<std::string>& args)
{
    ToolRun run = ToolProcess(args).finish(kDeadlineSeconds);
    EXPECT_FALSE(run.killed) << "still running after " << kDeadlineSeconds << " s";
    return run;
}

std::string tune(const ScratchFolder& folder)
{
    const std::string in = folder.path("in.wav");
    const ToolRun run = runQvhost({"generate", in, "--seconds", "0.5"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return in;
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

// 2^31 - 1 buses, parameters or channels, or -1 channels: refused with the
// count before anything is sized by it, by info, render and check alike,
// and no check's child lets an exception escape.
TEST(QvhostHostilePlugins, AbsurdCountsAreRefusedByNameInEveryCommand)
{
    struct Row {
        const char* shape;
        const char* message;
    };
    const Row rows[] = {
        {"Bus Count", "the plug-in reports 2147483647 audio output buses; qvhost takes at most 1024"},
        {"Parameter Count", "the controller reports 2147483647 parameters; qvhost takes 0 to 1048576"},
        {"Wide Channels", "the plug-in's audio input bus 0 has 2147483647 channels; qvhost takes 0 to 1024"},
        {"Negative Channels", "the plug-in's audio input bus 0 has -1 channels; qvhost takes 0 to 1024"},
    };
    ScratchFolder folder;
    const std::string in = tune(folder);
    const std::string out = folder.path("out.wav");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shape);
        const ToolRun info = runHostile(withClass({"info", hostileBundle()}, row.shape));
        EXPECT_EQ(info.exitCode, 1);
        EXPECT_NE(info.err.find(std::string("qvhost info: error: QV Hostile ") + row.shape + ": " + row.message),
                  std::string::npos)
            << info.err;
        EXPECT_LT(info.peakMemoryKiB, 512 * 1024) << "a list was sized by the count";

        const ToolRun render = runHostile(withClass({"render", hostileBundle(), in, out}, row.shape));
        EXPECT_EQ(render.exitCode, 1);
        EXPECT_EQ(render.err, std::string("qvhost render: error: ") + row.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(out));

        const ToolRun check = runHostile(withClass({"check", hostileBundle()}, row.shape));
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_NE(check.out.find(row.message), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find("ended without a result"), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find("crashed"), std::string::npos) << check.out;
        EXPECT_EQ(check.err.find("qvhost check: error"), std::string::npos) << check.err;
    }
}

// The automation of 100000 parameters at one sample is qvhost's own work:
// it must not pass for the plug-in hanging (it took more than 120 s when
// every point was matched against every queue, 2 s since). A sanitizer
// makes that linear work some 30 times slower.
TEST(QvhostHostilePlugins, AHundredThousandParametersAreNoHang)
{
#if defined(QV_SANITIZED_BUILD)
    const char* timeout = "300";
#else
    const char* timeout = "60";
#endif
    const ToolRun run = runHostile(
        withClass({"check", hostileBundle(), "--only", "sample-rates", "--timeout", timeout}, "Many Parameters"));
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("PASS  sample-rates"), std::string::npos) << run.out;
}

// setActive(true) never returns: info ends, naming the call; check fails
// the check that met it and runs no other against the hung plug-in.
TEST(QvhostHostilePlugins, ACallThatNeverReturnsIsNamedAndEndsTheCommand)
{
    const ToolRun info = runHostile(withClass({"info", hostileBundle(), "--timeout", "2"}, "Hang"));
    EXPECT_EQ(info.exitCode, 1);
    EXPECT_EQ(info.err, "qvhost info: error: the plug-in did not answer setActive(true) within 2 s\n");

    const ToolRun check = runHostile(withClass({"check", hostileBundle(), "--timeout", "2", "--json"}, "Hang"));
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(occurrences(check.out, "\"message\": \"the plug-in did not answer setActive(true) within 2 s\""), 1u)
        << check.out;
    const std::size_t hung = check.out.find("did not answer");
    const std::size_t checks = occurrences(check.out, "\"level\":");
    EXPECT_EQ(occurrences(check.out.substr(hung), "\"message\": \"not run: the plug-in hung in "),
              occurrences(check.out.substr(hung), "\"level\":"))
        << "every check after the hang is not run: " << check.out;
    EXPECT_GT(checks, 10u);

    const ToolRun inProcess = runHostile(withClass({"check", hostileBundle(), "--timeout", "2", "--no-fork"}, "Hang"));
    EXPECT_EQ(inProcess.exitCode, 1);
    EXPECT_NE(inProcess.err.find("qvhost check: error: the plug-in did not answer setActive(true) within 2 s"),
              std::string::npos)
        << inProcess.err;
}

// A crash inside the plug-in's process call: qvhost says so and in which
// call, exits 1 and leaves no partial output.
TEST(QvhostHostilePlugins, ACrashInsideTheProcessCallIsReportedAsThePlugins)
{
    ScratchFolder folder;
    const std::string in = tune(folder);
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "--output-dir" : "IN OUT");
        std::vector<std::string> args = {"render", hostileBundle(), in};
        if (batch) {
            std::filesystem::create_directory(folder.path("out"));
            args.insert(args.end(), {"--output-dir", folder.path("out")});
        } else {
            args.push_back(folder.path("out.wav"));
        }
        const ToolRun run = runHostile(withClass(args, "Crash"));
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("qvhost render: error: the plug-in crashed in process (SIGSEGV, a memory access "
                               "fault); no output written\n"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(folder.path("out.wav")));
        if (batch) {
            EXPECT_TRUE(std::filesystem::is_empty(folder.path("out")));
        }
    }
}
