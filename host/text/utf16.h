// UTF-16 texts of VST 3 records, to and from UTF-8 for printing and parsing.
#pragma once

#include <cstddef>
#include <string>

namespace qvhost {

// The text up to the first 0 unit, or up to `capacity` units.
std::string utf8FromUtf16(const char16_t* text, std::size_t capacity);

template <std::size_t N>
std::string utf8FromUtf16(const char16_t (&field)[N])
{
    return utf8FromUtf16(field, N);
}

std::u16string utf16FromUtf8(const std::string& text);

// The 8-bit field up to its first 0 byte, or all of it.
template <std::size_t N>
std::string textOf(const char (&field)[N])
{
    std::size_t n = 0;
    while (n < N && field[n] != 0) ++n;
    return std::string(field, n);
}

}  // namespace qvhost
