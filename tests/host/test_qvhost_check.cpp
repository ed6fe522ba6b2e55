// qvhost check: passes on the bundle, and names the check that a
// deliberately broken build of it fails.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/host/run_tool.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

// Check names and whether each passed, from the tool's output.
std::vector<std::pair<std::string, bool>> results(const std::string& out)
{
    std::vector<std::pair<std::string, bool>> found;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const bool pass = line.rfind("PASS  ", 0) == 0;
        if (!pass && line.rfind("FAIL  ", 0) != 0) continue;
        std::istringstream words(line.substr(6));
        std::string name;
        words >> name;
        found.emplace_back(name, pass);
    }
    return found;
}

}  // namespace

TEST(QvhostCheck, EveryCheckPassesOnTheBundle)
{
    const ToolRun run = runQvhost({"check", bundlePath()});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto found = results(run.out);
    const ToolRun list = runQvhost({"check", "--list"});
    ASSERT_EQ(list.exitCode, 0);
    std::size_t listed = 0;
    for (char c : list.out) listed += c == '\n';
    EXPECT_EQ(found.size(), listed) << "every listed check runs";
    for (const auto& [name, pass] : found) EXPECT_TRUE(pass) << name;
    EXPECT_NE(run.out.find(std::to_string(listed) + " of " + std::to_string(listed) + " checks passed"),
              std::string::npos);
}

TEST(QvhostCheck, BrokenBuildsFailTheNamedCheck)
{
    const struct {
        const char* fault;
        const char* bundle;
        std::vector<std::string> mustFail;
    } rows[] = {
        {"setState drops its data", QV_FAULT_DROP_STATE_BUNDLE, {"state-roundtrip", "state-while-processing"}},
        {"the process call ignores automation", QV_FAULT_IGNORE_AUTOMATION_BUNDLE, {"automation", "controller-state"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        const ToolRun run = runQvhost({"check", row.bundle});
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        const auto found = results(run.out);
        for (const std::string& name : row.mustFail) {
            auto it = std::find_if(found.begin(), found.end(), [&](const auto& r) { return r.first == name; });
            ASSERT_NE(it, found.end()) << name << " did not run";
            EXPECT_FALSE(it->second) << name << " passed";
        }
        EXPECT_NE(run.out.find("; failed: "), std::string::npos) << run.out;
        // The lifecycle and parameter checks have nothing to do with either fault.
        for (const char* name : {"function-tables", "bus-counts", "value-text"}) {
            auto it = std::find_if(found.begin(), found.end(), [&](const auto& r) { return r.first == name; });
            ASSERT_NE(it, found.end());
            EXPECT_TRUE(it->second) << name;
        }
    }
}

TEST(QvhostCheck, OnlyRunsTheNamedChecksAndRefusesUnknownNames)
{
    const ToolRun one = runQvhost({"check", bundlePath(), "--only", "state-roundtrip", "--only", "bus-counts"});
    EXPECT_EQ(one.exitCode, 0) << one.out;
    const auto found = results(one.out);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, "bus-counts");  // in the list's order
    EXPECT_EQ(found[1].first, "state-roundtrip");

    const ToolRun unknown = runQvhost({"check", bundlePath(), "--only", "no-such-check"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.out.find("FAIL  no-such-check"), std::string::npos) << unknown.out;
}
