// Flush-to-zero and denormals-are-zero for the lifetime of the guard. The
// control register is read once on entry and written only when one of the
// bits is missing; on exit only the bits the guard set are cleared again,
// every other bit left as it is then. A call from a host that keeps both
// bits set (as most do) touches the register once.
#pragma once

#include <xmmintrin.h>

// The SSE control register and its two flush bits.
namespace fpControl {
using Word = unsigned;
inline constexpr Word kFlushToZero = 0x8000;       // MXCSR bit 15
inline constexpr Word kDenormalsAreZero = 0x0040;  // MXCSR bit 6
inline constexpr Word kFlushBits = kFlushToZero | kDenormalsAreZero;
inline Word read() { return _mm_getcsr(); }
inline void write(Word w) { _mm_setcsr(w); }
}  // namespace fpControl

class FpModeGuard {
public:
    FpModeGuard()
    {
        const fpControl::Word found = fpControl::read();
        added_ = fpControl::kFlushBits & ~found;
        if (added_ != 0) fpControl::write(found | added_);
    }
    ~FpModeGuard()
    {
        if (added_ != 0) fpControl::write(fpControl::read() & ~added_);
    }
    FpModeGuard(const FpModeGuard&) = delete;
    FpModeGuard& operator=(const FpModeGuard&) = delete;

private:
    fpControl::Word added_;  // the flush bits this guard set
};
