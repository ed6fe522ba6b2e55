// The process call's floating-point mode: flush-to-zero and
// denormals-are-zero for the whole call, both parameter passes included, and
// exactly the two bits it found given back.
#include <gtest/gtest.h>

#include <xmmintrin.h>

#include <string>
#include <vector>

#include "params/parameters.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

namespace {

constexpr unsigned kFtz = 0x8000;
constexpr unsigned kDaz = 0x0040;
constexpr unsigned kExceptionFlags = 0x003F;  // sticky: set by arithmetic, not by the call

// The register as seen by each pass, through the host's queue.
std::vector<unsigned> seenInPasses;
Steinberg_int32(SMTG_STDCALL* realPointCount)(void*) = nullptr;

Steinberg_int32 SMTG_STDCALL pointCountSeeingTheMode(void* self)
{
    seenInPasses.push_back(_mm_getcsr());
    return realPointCount(self);
}

}  // namespace

TEST(ProcessFpMode, BothBitsSetDuringTheCallAndRestoredAsFound)
{
    struct Row {
        const char* name;
        unsigned entry;
    };
    const Row rows[] = {
        {"both clear", 0}, {"flush-to-zero only", kFtz}, {"denormals-are-zero only", kDaz}, {"both set", kFtz | kDaz}};
    const unsigned saved = _mm_getcsr();
    for (bool active : {true, false}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (active ? ", active" : ", inactive"));
            Processor p;
            if (active) p.prepare(48000.0);
            qvhost::ParameterChanges changes;
            qvhost::ParamValueQueue& queue = changes.add(kAmountParamId, {{0, 0.5}, {20, 1.0}});
            static Steinberg_Vst_IParamValueQueueVtbl spy = *queue.lpVtbl;
            realPointCount = queue.lpVtbl->getPointCount;
            spy.getPointCount = pointCountSeeingTheMode;
            queue.lpVtbl = &spy;
            seenInPasses.clear();

            const std::vector<float> in = noise(64);
            std::vector<float> out(64);
            MonoBlock block(in.data(), out.data(), 64, changes.changes());
            const unsigned entry = (saved & ~(kFtz | kDaz | kExceptionFlags)) | r.entry;
            _mm_setcsr(entry);
            const Steinberg_tresult result = p.process(block.data);
            const unsigned exit = _mm_getcsr();
            _mm_setcsr(saved);

            EXPECT_EQ(result, Steinberg_kResultOk);
            EXPECT_EQ(exit & ~kExceptionFlags, entry)
                << std::hex << "entered with 0x" << entry << ", left with 0x" << exit;
            ASSERT_EQ(seenInPasses.size(), 2u) << "one look at the queue per pass";
            for (unsigned csr : seenInPasses) EXPECT_EQ(csr & (kFtz | kDaz), kFtz | kDaz) << std::hex << csr;
        }
    }
}
