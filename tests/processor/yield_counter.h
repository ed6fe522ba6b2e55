// Counts how often the module gives the processor away (sched_yield on
// Linux, SwitchToThread on Windows), on the threads that ask to be counted.
#pragma once

namespace qvtest {

// Makes the module's yields reach the counter: on Windows its import of
// SwitchToThread is pointed at a counting one; on Linux the test program's
// own sched_yield comes before the C library's. `addressInModule` is any
// address inside the loaded module. False where yields cannot be counted.
bool watchModuleYields(const void* addressInModule);

// From now on, yields made on the calling thread are counted.
void countYieldsOnThisThread();

// Yields counted so far, on every counted thread.
int countedYields();

}  // namespace qvtest
