// Writes the Turtle files of the LV2 bundle into its folder, replacing the
// Turtle files it held before.
// Usage: qv_lv2_write_turtle BUNDLE_FOLDER BINARY_NAME
#include <filesystem>
#include <fstream>
#include <iostream>

#include "lv2/turtle.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qv_lv2_write_turtle BUNDLE_FOLDER BINARY_NAME\n";
        return 2;
    }
    std::string error;
    const auto files = qvlv2::bundleTurtle(argv[2], error);
    if (!files) {
        std::cerr << "qv_lv2_write_turtle: " << error << "\n";
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".ttl") fs::remove(entry.path(), ec);
    for (const qvlv2::TurtleFile& file : *files) {
        std::ofstream out(folder / file.name, std::ios::binary);
        out << file.text;
        if (!out.flush()) {
            std::cerr << "qv_lv2_write_turtle: cannot write " << (folder / file.name).string() << "\n";
            return 1;
        }
    }
    return 0;
}
