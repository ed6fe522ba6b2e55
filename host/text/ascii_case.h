// Letter case ignored for names a user types (classes, parameters, types),
// ASCII letters only.
#pragma once

#include <cctype>
#include <string>

namespace qvhost {

inline std::string lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

inline bool sameIgnoringCase(const std::string& a, const std::string& b) { return lowered(a) == lowered(b); }

}  // namespace qvhost
