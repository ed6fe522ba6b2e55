// Text from files and the command line made safe to print in a message:
// control characters shown escaped, and very long values cut short; and
// lists of names as a message gives them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvhost {

// The text with every control character (C0, DEL and the UTF-8 encoded C1
// range) written as \n, \t, \r or \xHH. Every error message passes here.
std::string printable(std::string_view text);

// A value from outside as it is, or cut after `limit` bytes (at a character
// boundary) with a note of its full length; control characters are left
// to printable().
std::string shortened(std::string_view text, std::size_t limit = 64);

// shortened(text) in double quotes.
std::string quotedValue(std::string_view text, std::size_t limit = 64);

// "a, b, c" (an empty item adds no separator while nothing precedes it), or
// `none` when that leaves nothing.
inline std::string joined(const std::vector<std::string>& items, std::string_view none = {})
{
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out.empty() ? std::string(none) : out;
}

}  // namespace qvhost
