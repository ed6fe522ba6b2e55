// The calling thread's floating-point control register, and the mask of its
// bits that flush denormal results and operands to zero.
// x86: MXCSR, flush-to-zero (bit 15) and denormals-are-zero (bit 6).
// AArch64: FPCR, whose flush-to-zero (bit 24) flushes both results and
// operands, as the two x86 bits do together.
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)

using FpControlWord = std::uint32_t;
inline constexpr FpControlWord kFpFlushMask = 0x8040u;  // FTZ (bit 15) | DAZ (bit 6)

// stmxcsr and ldmxcsr directly, as the intrinsics header would, so dsp/
// needs no header beyond the standard ones.
inline FpControlWord fpControlRead()
{
    FpControlWord word;
    __asm__ volatile("stmxcsr %0" : "=m"(word) : : "memory");
    return word;
}
inline void fpControlWrite(FpControlWord word) { __asm__ volatile("ldmxcsr %0" : : "m"(word) : "memory"); }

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
