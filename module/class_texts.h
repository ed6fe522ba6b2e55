// Texts the factory reports about the two classes; the vendor and product
// texts are the ones every format shows (params/product_texts.h).
#pragma once

#include <array>
#include <cstddef>

#include "generated/qv_version.h"
#include "params/product_texts.h"

namespace qv {

// A UTF-16 field of N units, zero-filled behind the text (UTF-16 or ASCII).
template <std::size_t N, std::size_t M, typename Unit>
consteval std::array<char16_t, N> utf16Field(const Unit (&text)[M])
{
    static_assert(M <= N);
    std::array<char16_t, N> field{};
    for (std::size_t i = 0; i < M; ++i) field[i] = text[i];
    return field;
}

}  // namespace qv

inline constexpr auto dataProductNameW = qv::utf16Field<64>(dataProductName);
inline constexpr auto dataVST3ControllerNameW = qv::utf16Field<64>(u"Quorvel vibrato example Controller");
inline constexpr auto dataProductVersionW = qv::utf16Field<64>(u"" QV_VERSION_TEXT);
inline constexpr auto dataVST3SDKVersionW = qv::utf16Field<64>(u"VST 3.7.12");

inline constexpr char dataControllerName[] = "Quorvel vibrato example Controller";
inline constexpr char dataProductVersion[] = QV_VERSION_TEXT;
// Intended: the doubled "VST" and the suffix are what PClassInfo2 reports on every
// platform; hosts that cached it see the same class. PClassInfoW says "VST 3.7.12".
inline constexpr char dataSdkVersionText[] = "VST VST 3.7.12 | Zintra";
inline constexpr char dataProcessorCategory[] = "Audio Module Class";
inline constexpr char dataControllerCategory[] = "Component Controller Class";
inline constexpr char dataProcessorSubCategories[] = "Fx|Modulation";
