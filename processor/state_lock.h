// The one-byte lock between the audio thread and state save and load. A
// take is an exchange with acquire ordering, a release a store with release
// ordering: what one holder wrote under the lock is seen by the next. The
// audio thread only tries it; the state operations spin on it and yield
// between tries.
#pragma once

#include <atomic>
#include <cstdint>

#include "processor/thread_yield.h"

// [audio thread] one try; true when the lock is now held by the caller.
inline bool stateLockTry(std::atomic<std::uint8_t>& lock) { return lock.exchange(1, std::memory_order_acquire) == 0; }

// [state thread] waits, without bound, for the audio thread's pass to end.
inline void stateLockSpin(std::atomic<std::uint8_t>& lock)
{
    while (lock.exchange(1, std::memory_order_acquire) != 0) threadYield();
}

inline void stateLockRelease(std::atomic<std::uint8_t>& lock) { lock.store(0, std::memory_order_release); }
