// The heap as the LV2 module uses it: all it needs is taken at instantiate,
// run takes none, and a refusal of memory gives no instance and no crash.
#include <gtest/gtest.h>

#include <vector>

#include "tests/lv2/lv2_host.h"
#include "tests/processor/heap_interposer.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

TEST(Lv2Heap, RunTakesNoHeapAndInstantiateTakesItAll)
{
    ASSERT_NE(lv2Descriptor(), nullptr);  // the module opened before counting
    startCountingHeap();
    Lv2Plugin plugin(96000.0);
    const HeapCalls setup = stopCountingHeap();
    EXPECT_EQ(setup.allocations, 2) << "the record and the delay block";
    const std::vector<float> input = noise(2048, 2);
    std::vector<float> out(input.size());
    startCountingHeap();
    for (std::uint32_t k = 0; k < 16; ++k) {
        plugin.rate = 1.0f + static_cast<float>(k);
        plugin.amount = static_cast<float>(k % 3);
        plugin.run(input.data(), out.data(), 128);
    }
    const HeapCalls running = stopCountingHeap();
    EXPECT_EQ(running.allocations, 0);
    EXPECT_EQ(running.releases, 0);

    failNextAllocation();
    EXPECT_FALSE(Lv2Plugin(48000.0).ok()) << "no memory for the record: no instance, no crash";
}
