// The plug-in's LV2 ports: mono audio in and out, then one control input per
// parameter in data order. The indices are part of the plug-in's description
// and stay as they are.
#pragma once

#include <cstdint>

#include "params/parameters.h"

struct lv2AudioPort {
    std::uint32_t index;
    const char* symbol;
    const char* name;
    bool input;
};

inline constexpr lv2AudioPort lv2AudioPorts[] = {
    {.index = 0, .symbol = "in", .name = "Input", .input = true},
    {.index = 1, .symbol = "out", .name = "Output", .input = false},
};
inline constexpr std::uint32_t kLv2PortInput = 0;
inline constexpr std::uint32_t kLv2PortOutput = 1;
inline constexpr std::uint32_t kLv2FirstControlPort = 2;  // + data index
inline constexpr std::uint32_t kLv2PortCount = kLv2FirstControlPort + kParameterCount;
