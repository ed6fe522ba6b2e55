// Writes every factory preset into a folder as the plug-in itself saves it
// (through qvhost's preset save), replacing what the folder held before.
// Usage: qv_write_factory_presets BUNDLE FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/commands/commands.h"
#include "presets/factory_presets.h"

namespace {

std::string setting(const char* name, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s=%.17g", name, value);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qv_write_factory_presets BUNDLE FOLDER\n";
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[2];
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".vstpreset") fs::remove(entry.path(), ec);
    for (const qvpresets::FactoryPreset& p : qvpresets::factoryPresets()) {
        qvhost::PresetSaveOptions save;
        save.bundle = argv[1];
        save.output = (folder / (std::string(p.name) + ".vstpreset")).string();
        save.settings = {setting("Rate", p.rate), setting("Amount", p.amount)};
        save.name = p.name;
        std::ostringstream quiet;
        if (const int code = qvhost::runPresetSave(save, quiet, std::cerr); code != 0) return code;
    }
    return 0;
}
