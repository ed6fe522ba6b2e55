// qvhost preset show on meta information built to be slow: an 'Info' chunk
// near the 16 MiB a preset may hold, of element openings or references that
// never end. Each is read in one pass and the command ends.
#include <gtest/gtest.h>

#include "host/formats/vstpreset_file.h"
#include "tests/host/run_tool.h"

using namespace qvtest;

namespace {

// Ends long before this; a run still going is killed and fails.
constexpr int kDeadlineSeconds = 240;
constexpr std::size_t kInfoBytes = 16'000'000;

std::string repeated(const std::string& piece, std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) out += piece;
    return out;
}

}  // namespace

TEST(QvhostPresetMarkup, InfoBuiltToBeSlowIsReadInOnePass)
{
    struct Row {
        const char* name;
        std::string info;
        std::string shown;  // a line `preset show` prints
    };
    const Row rows[] = {
        {"element openings and one close", repeated("<Attribute ", kInfoBytes) + ">", "info: (no attributes)\n"},
        {"openings of a value that never closes", repeated("<Attribute id=\"a\" value=\"", kInfoBytes),
         "info: (no attributes)\n"},
        {"ampersands without a semicolon", "<Attribute id=\"amp\" value=\"" + repeated("&", kInfoBytes) + "\"/>",
         "  amp: &&&&&&&&"},
        {"ampersands before one semicolon", "<Attribute id=\"semi\" value=\"" + repeated("&", kInfoBytes) + ";\"/>",
         "  semi: &&&&&&&&"},
        {"names of attributes without values", "<Attribute " + repeated(" id id", kInfoBytes) + "/>",
         "info: (no attributes)\n"},
    };
    ScratchFolder folder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qvhost::PresetContent content;
        content.classIdText = std::string(32, '0');
        content.component = {0, 0, 0x40, 0x40, 0, 0, 0x80, 0x3F};
        content.info = row.info;
        writeFileBytes(folder.path("slow.vstpreset"), qvhost::writePreset(content));
        const ToolRun run = ToolProcess({"preset", "show", folder.path("slow.vstpreset")}).finish(kDeadlineSeconds);
        EXPECT_FALSE(run.killed) << "still running after " << kDeadlineSeconds << " s";
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find(row.shown), std::string::npos) << run.out.substr(0, 400);
    }
}
