// Text from files and the command line made safe to print in a message:
// control characters shown escaped, and very long values cut short.
#pragma once

#include <string>
#include <string_view>

namespace qvhost {

// The text with every control character (C0, DEL and the UTF-8 encoded C1
// range) written as \n, \t, \r or \xHH. Every error message passes here.
std::string printable(std::string_view text);

// A value from outside in double quotes, cut after `limit` bytes with a note
// of its full length; its control characters are left to printable().
std::string quoted(std::string_view text, std::size_t limit = 64);

}  // namespace qvhost
