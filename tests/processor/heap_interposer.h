// The test program's own malloc family, which the dlopen'ed module binds to:
// it counts the calls made on this thread while counting is on, and can make
// the next allocation fail.
#pragma once

namespace qvtest {

struct HeapCalls {
    long allocations = 0;
    long releases = 0;
};

void startCountingHeap();
HeapCalls stopCountingHeap();
// The next allocation on this thread returns null.
void failNextAllocation();

}  // namespace qvtest
