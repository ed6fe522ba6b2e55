// The calling thread's floating-point control register, and the mask of its
// bits that flush denormal results and operands to zero.
// x86: MXCSR, flush-to-zero (bit 15) and denormals-are-zero (bit 6).
// AArch64: FPCR, whose flush-to-zero (bit 24) flushes both results and
// operands, as the two x86 bits do together.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>

using FpControlWord = std::uint32_t;
inline constexpr FpControlWord kFpFlushMask = 0x8040u;  // FTZ (bit 15) | DAZ (bit 6)

inline FpControlWord fpControlRead() { return _mm_getcsr(); }
inline void fpControlWrite(FpControlWord word) { _mm_setcsr(word); }

#elif defined(__aarch64__)

using FpControlWord = std::uint64_t;
inline constexpr FpControlWord kFpFlushMask = FpControlWord{1} << 24;  // FZ

inline FpControlWord fpControlRead()
{
    FpControlWord word;
    __asm__ volatile("mrs %0, fpcr" : "=r"(word) : : "memory");
    return word;
}
inline void fpControlWrite(FpControlWord word) { __asm__ volatile("msr fpcr, %0" : : "r"(word) : "memory"); }

#else
#error "no floating-point control register known for this processor"
#endif
