// The plug-in's LV2 URI, under the vendor's URL. Saved sessions and presets
// name the plug-in by it, so it never changes.
#pragma once

#include <array>
#include <cstddef>

#include "params/product_texts.h"

namespace qvlv2 {

template <std::size_t A, std::size_t B>
consteval std::array<char, A + B - 1> joined(const char (&a)[A], const char (&b)[B])
{
    std::array<char, A + B - 1> text{};
    for (std::size_t i = 0; i + 1 < A; ++i) text[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) text[A - 1 + i] = b[i];
    return text;
}

}  // namespace qvlv2

inline constexpr auto dataLv2PluginUri = qvlv2::joined(dataVendorUrl, "/lv2/qv_vibrato_fx");
