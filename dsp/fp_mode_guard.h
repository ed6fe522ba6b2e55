// Denormals flushed to zero for the lifetime of the guard. The control
// register is read once on entry and written only when a flushing bit is
// missing; on exit only the bits the guard set are cleared again, every
// other bit left as it is then. A call from a host that keeps the bits set
// (as most do) reads the register once and never writes it.
#pragma once

#include "dsp/fp_control_register.h"

class FpModeGuard {
public:
    FpModeGuard()
    {
        const FpControlWord found = fpControlRead();
        added_ = kFpFlushMask & ~found;
        if (added_ != 0) fpControlWrite(found | added_);
    }
    ~FpModeGuard()
    {
        if (added_ != 0) fpControlWrite(fpControlRead() & ~added_);
    }
    FpModeGuard(const FpModeGuard&) = delete;
    FpModeGuard& operator=(const FpModeGuard&) = delete;

private:
    FpControlWord added_;  // the flushing bits this guard set
};
