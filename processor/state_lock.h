// The one-byte lock between the audio thread and state save and load. Every
// take and every release is a sequentially consistent exchange, so what one
// holder wrote under the lock is seen by the next. The audio thread only
// tries it; the state operations spin on it and yield between tries.
#pragma once

#include <atomic>
#include <cstdint>

#include "processor/thread_yield.h"

// [audio] one try; true when the lock is now held by the caller.
inline bool stateLockTry(std::atomic<std::uint8_t>& lock) { return lock.exchange(1) == 0; }

// [any] getState and setState: waits, without bound, for the audio thread's pass to end.
inline void stateLockSpin(std::atomic<std::uint8_t>& lock)
{
    while (lock.exchange(1) != 0) threadYield();
}

inline void stateLockRelease(std::atomic<std::uint8_t>& lock) { lock.exchange(0); }
