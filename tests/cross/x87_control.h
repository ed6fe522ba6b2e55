// The x87 control word, which sets the precision of x87 arithmetic: MinGW's
// exp and log are x87 code, and many Windows hosts run with 53-bit precision
// (0x27F) instead of the 64-bit default (0x37F).
#pragma once

#include <cstdint>

namespace qvtest {

inline constexpr std::uint16_t kX87Precision53 = 0x27F;

inline std::uint16_t x87ControlWord()
{
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void setX87ControlWord(std::uint16_t word) { asm volatile("fldcw %0" : : "m"(word)); }

// Sets the control word for a scope and puts back what it found.
class X87ControlWordScope {
public:
    explicit X87ControlWordScope(std::uint16_t word) : saved_(x87ControlWord()) { setX87ControlWord(word); }
    ~X87ControlWordScope() { setX87ControlWord(saved_); }
    X87ControlWordScope(const X87ControlWordScope&) = delete;
    X87ControlWordScope& operator=(const X87ControlWordScope&) = delete;

private:
    std::uint16_t saved_;
};

}  // namespace qvtest
