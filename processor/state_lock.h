// The one-byte lock between the audio thread and state save and load. Every
// access is a sequentially consistent exchange: the audio thread only tries
// it, the state operations spin on it and yield between tries.
#pragma once

#include <atomic>
#include <cstdint>

#include "processor/thread_yield.h"

// [audio] one try; true when the lock is now held by the caller.
inline bool stateLockTry(std::atomic<std::uint8_t>& lock) { return lock.exchange(1, std::memory_order_seq_cst) == 0; }

// [any] getState and setState: waits, without bound, for the audio thread's pass to end.
inline void stateLockSpin(std::atomic<std::uint8_t>& lock)
{
    while (lock.exchange(1, std::memory_order_seq_cst) != 0) threadYield();
}

inline void stateLockRelease(std::atomic<std::uint8_t>& lock) { lock.exchange(0, std::memory_order_seq_cst); }
