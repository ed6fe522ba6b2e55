// The process call's floating-point mode: denormals flushed to zero for the
// whole call, both parameter passes included, and exactly the flushing bits it
// found given back (x86: flush-to-zero and denormals-are-zero; AArch64: FZ).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/parameters.h"
#include "dsp/fp_control_register.h"
#include "tests/processor/processor_host.h"

using namespace qvtest;

namespace {

struct Row {
    const char* name;
    FpControlWord entry;
};

#if defined(__x86_64__) || defined(__i386__)
constexpr FpControlWord kFtz = 0x8000;
constexpr FpControlWord kDaz = 0x0040;
constexpr FpControlWord kExceptionFlags = 0x003F;  // sticky: set by arithmetic, not by the call
const Row kRows[] = {
    {"both clear", 0}, {"flush-to-zero only", kFtz}, {"denormals-are-zero only", kDaz}, {"both set", kFtz | kDaz}};
#else
constexpr FpControlWord kFz = FpControlWord{1} << 24;
constexpr FpControlWord kExceptionFlags = 0;  // kept apart, in FPSR
const Row kRows[] = {{"flush-to-zero clear", 0}, {"flush-to-zero set", kFz}};
#endif

// The register as seen by each pass, through the host's queue.
std::vector<FpControlWord> seenInPasses;
Steinberg_int32(SMTG_STDCALL* realPointCount)(void*) = nullptr;

Steinberg_int32 SMTG_STDCALL pointCountSeeingTheMode(void* self)
{
    seenInPasses.push_back(fpControlRead());
    return realPointCount(self);
}

}  // namespace

TEST(ProcessFpMode, FlushingBitsSetDuringTheCallAndRestoredAsFound)
{
    const FpControlWord saved = fpControlRead();
    for (bool active : {true, false}) {
        for (const Row& r : kRows) {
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
            const FpControlWord entry = (saved & ~(kFpFlushMask | kExceptionFlags)) | r.entry;
            fpControlWrite(entry);
            const Steinberg_tresult result = p.process(block.data);
            const FpControlWord exit = fpControlRead();
            fpControlWrite(saved);

            EXPECT_EQ(result, Steinberg_kResultOk);
            EXPECT_EQ(exit & ~kExceptionFlags, entry)
                << std::hex << "entered with 0x" << entry << ", left with 0x" << exit;
            ASSERT_EQ(seenInPasses.size(), 2u) << "one look at the queue per pass";
            for (FpControlWord word : seenInPasses) EXPECT_EQ(word & kFpFlushMask, kFpFlushMask) << std::hex << word;
        }
    }
}
