// Flush-to-zero and denormals-are-zero for the lifetime of the guard. Only
// those two bits are given back on exit, each as it was found; every other
// bit of the SSE control register is left as it is then.
#pragma once

#include <xmmintrin.h>

class FpModeGuard {
public:
    static constexpr unsigned kFlushToZero = 0x8000;       // MXCSR bit 15
    static constexpr unsigned kDenormalsAreZero = 0x0040;  // MXCSR bit 6

    FpModeGuard() : found_(_mm_getcsr() & (kFlushToZero | kDenormalsAreZero))
    {
        _mm_setcsr(_mm_getcsr() | kFlushToZero);
        _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
    }
    ~FpModeGuard()
    {
        _mm_setcsr((_mm_getcsr() & ~kFlushToZero) | (found_ & kFlushToZero));
        _mm_setcsr((_mm_getcsr() & ~kDenormalsAreZero) | (found_ & kDenormalsAreZero));
    }
    FpModeGuard(const FpModeGuard&) = delete;
    FpModeGuard& operator=(const FpModeGuard&) = delete;

private:
    unsigned found_;  // the two bits as they were on entry
};
