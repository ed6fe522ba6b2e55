// Gives the processor to another thread: the one platform difference of the
// state lock's spin.
#pragma once

void threadYield();
