// Runs the built qvhost as a separate process, as a user would, and gives
// back its exit code and everything it printed; and a scratch folder.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct ToolRun {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// qvhost with these arguments (no shell involved).
ToolRun runQvhost(const std::vector<std::string>& arguments);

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

}  // namespace qvtest
