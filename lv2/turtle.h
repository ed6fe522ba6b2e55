// The plug-in's LV2 description in Turtle, made from the parameter tables and
// the factory presets that the other format is built from: the manifest, the
// plug-in's own file and one file per preset.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvlv2 {

struct TurtleFile {
    std::string name;  // file name inside the bundle
    std::string text;
};

// Every file of the bundle but the binary, named `binary` in the manifest;
// nothing when a table holds what the description cannot say (a unit with no
// LV2 name, a preset value outside its range), with the reason in `error`.
std::optional<std::vector<TurtleFile>> bundleTurtle(std::string_view binary, std::string& error);

}  // namespace qvlv2
