// Runs the built qvhost as a separate process, as a user would, and gives
// back its exit code and everything it printed; the bundles and arguments it
// is run with; and a scratch folder with its files.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not exit normally
    int signal = 0;     // the signal that ended it, if one did
    long peakMemoryKiB = 0;
    bool killed = false;  // still running at finish()'s deadline
    std::string out;
    std::string err;
};

// qvhost (or another build of it, `program`) started with these arguments
// (no shell involved) and these NAME=VALUE entries added to the environment;
// finish() waits for it. A cross build's test starts it through the
// emulator.
class ToolProcess {
public:
    explicit ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                         const std::string& program = {});
    ~ToolProcess();
    ToolProcess(const ToolProcess&) = delete;
    ToolProcess& operator=(const ToolProcess&) = delete;
    pid_t pid() const { return pid_; }
    // Waits until it ends, or with `killAfterSeconds` at most that long
    // before it is killed.
    ToolRun finish(int killAfterSeconds = 0);

private:
    pid_t pid_ = -1;
#if defined(_WIN32)
    void* process_ = nullptr;  // the process handle
#endif
    int out_ = -1;  // pipes of its output and errors
    int err_ = -1;
    std::string startError_;
};

// The command line that starts `program` (empty: qvhost) with these
// arguments: through the emulator for a cross build.
std::vector<std::string> toolCommand(const std::vector<std::string>& arguments, const std::string& program);

ToolRun runQvhost(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
ToolRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

// The second plug-in's bundle, or its broken build of `fault`.
std::string stereoBundle(const std::string& fault = "");
// The hostile plug-in's bundle, whose classes each answer one call wrongly.
std::string hostileBundle();

// The arguments of rendering `in` into `out` through the bundle under test,
// with `extra` after them.
std::vector<std::string> renderArgs(const std::string& in, const std::string& out, std::vector<std::string> extra = {});

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // Names in the folder, sorted.
    std::vector<std::string> names() const;

private:
    std::string folder_;
};

// The whole content of a file, or "(missing)".
std::string fileBytes(const std::string& path);

// A file of exactly these bytes, in place of whatever was there.
void writeFileBytes(const std::string& path, std::string_view bytes);
inline void writeFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    writeFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qvtest
