/*
 * Builds the command lines for the programs under test, runs them to their end, and handles the
 * files they read and write. The run functions create a ToolProcess and call finish() on it at
 * once with no deadline, so they block until the program ends. toolCommand is the one place where
 * a launcher is put in front of the program.
 */
#include "tests/host/run_tool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tests/support/plugin_bundle.h"

namespace qvtest {

std::vector<std::string> toolCommand(const std::vector<std::string>& arguments, const std::string& program)
{
    // The emulator's command line (its words between bars), then the program.
    std::vector<std::string> all;
    // Each pass takes one word and the bar after it: "a|-b" gives "a", then "-b". The min calls
    // handle the last word, which has no bar, and an empty launcher adds nothing.
    for (std::string_view launcher = QV_TOOL_LAUNCHER; !launcher.empty();) {
        const std::size_t end = std::min(launcher.find('|'), launcher.size());
        all.emplace_back(launcher.substr(0, end));
        launcher.remove_prefix(std::min(end + 1, launcher.size()));
    }
    all.push_back(program.empty() ? QV_HOST_EXE : program);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

ToolRun runQvhost(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    return ToolProcess(arguments, environment).finish();
}

ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    return ToolProcess(arguments, {}, program).finish();
}

std::string hostileBundle() { return QV_HOSTILE_DIR "/qv_hostile_fx.vst3"; }

std::string stereoBundle(const std::string& fault)
{
    return std::string(QV_STEREO_DIR) + "/qv_stereo_fx" + (fault.empty() ? "" : "_" + fault) + ".vst3";
}

std::vector<std::string> renderArgs(const std::string& in, const std::string& out, std::vector<std::string> extra)
{
    std::vector<std::string> args = {"render", bundlePath(), in, out};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

ScratchFolder::~ScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> ScratchFolder::names() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFileBytes(const std::string& path, std::string_view bytes)
{
    // The temporary stream is closed at the end of this statement, so a program started next finds
    // the bytes written out.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace qvtest
