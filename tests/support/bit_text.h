// Bit patterns as text for failure messages, so exact comparisons show what
// differs.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qvtest {

// "0x3F800000"
inline std::string hexBits(std::uint32_t bits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
    return text;
}
inline std::string hexBits(float value) { return hexBits(std::bit_cast<std::uint32_t>(value)); }

// "0.10000000000000001 (0x3fb999999999999a)"
inline std::string doubleWithBits(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (0x%016llx)", value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
    return text;
}

}  // namespace qvtest
