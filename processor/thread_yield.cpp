/*
 * Lets stateLockSpin give up its time slice between tries, through SwitchToThread on Windows and
 * sched_yield elsewhere.
 */
#include "processor/thread_yield.h"

#if defined(_WIN32)
#include <windows.h>

void threadYield() { SwitchToThread(); }
#else
#include <sched.h>

void threadYield() { sched_yield(); }
#endif
