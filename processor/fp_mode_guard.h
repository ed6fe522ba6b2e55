// Denormals flushed to zero for the lifetime of the guard. Only the flushing
// bits are given back on exit, each as it was found; every other bit of the
// control register is left as it is then.
#pragma once

#include "processor/fp_control_register.h"

class FpModeGuard {
public:
    FpModeGuard() : found_(fpControlRead() & kFpFlushMask)
    {
        for (FpControlWord bit : kFpFlushBits) fpControlWrite(fpControlRead() | bit);
    }
    ~FpModeGuard()
    {
        for (FpControlWord bit : kFpFlushBits) fpControlWrite((fpControlRead() & ~bit) | (found_ & bit));
    }
    FpModeGuard(const FpModeGuard&) = delete;
    FpModeGuard& operator=(const FpModeGuard&) = delete;

private:
    FpControlWord found_;  // the flushing bits as they were on entry
};
