// The audio processor classes a module's factory offers, and the one a
// command works on: chosen by name or class identifier, or the only one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

struct PluginClass {
    Steinberg_IPluginFactory3* factory = nullptr;
    QvTuid cid{};
    std::string name;
};

// Every "Audio Module Class" of the factory, in the factory's order.
std::vector<PluginClass> audioClasses(Steinberg_IPluginFactory3* factory);

// The class named by `selector` (its name, letter case ignored, or its
// identifier as 32 hex digits, dashes and braces allowed); with an empty
// selector the only audio class. False with a message listing the classes
// when none fits or several could be meant; `usage` (when given) then tells
// whether the command line is at fault (no --class, or one that fits no class)
// rather than the module (no audio class at all).
bool chooseAudioClass(Steinberg_IPluginFactory3* factory, const std::string& selector, PluginClass& chosen,
                      std::string& error, bool* usage = nullptr);

// Each class's PClassInfo2 by index, asked through the IPluginFactory2
// interface the factory answers with (released after); nothing for a class
// that refuses, and no entries when the factory has no IPluginFactory2.
std::vector<std::optional<Steinberg_PClassInfo2>> classInfos2(Steinberg_IPluginFactory3* factory);

// The PClassInfo2 of class `cid`, when the factory gives one.
std::optional<Steinberg_PClassInfo2> classInfo2(Steinberg_IPluginFactory3* factory, const QvTuid& cid);

// "Name (CID)" for each class, comma-separated.
std::string classList(const std::vector<PluginClass>& classes);

}  // namespace qvhost
