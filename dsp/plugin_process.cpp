// plugin_process: the block loop copy this processor runs, chosen once when
// the module is loaded. The AVX2 copy needs the instructions (CPUID leaf 7)
// and an operating system that saves the 256-bit registers on a thread
// switch (OSXSAVE, and the SSE and AVX state bits of XCR0).
#include "dsp/plugin.h"
#include "dsp/plugin_copies.h"

#if defined(QV_ENGINE_AVX2_COPY)

namespace {

struct cpuid_words {
    unsigned a, b, c, d;
};

cpuid_words cpuid(unsigned leaf)
{
    cpuid_words r;
    __asm__("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(0u));
    return r;
}

}  // namespace

bool plugin_cpu_runs_avx2()
{
    if (cpuid(0).a < 7) return false;
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    if ((cpuid(1).c & (osxsave | avx)) != (osxsave | avx)) return false;
    unsigned xcr0 = 0, high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(high) : "c"(0u));
    const unsigned sse_avx_state = 0x6u;
    return (xcr0 & sse_avx_state) == sse_avx_state && (cpuid(7).b & (1u << 5)) != 0;
}

#endif

namespace {

plugin_process_fn choose_copy()
{
#if defined(QV_ENGINE_FORCE_AVX2)
    return &plugin_process_avx2;  // a test build that runs the AVX2 copy whatever the processor
#elif defined(QV_ENGINE_AVX2_COPY)
    return plugin_cpu_runs_avx2() ? &plugin_process_avx2 : &plugin_process_baseline;
#else
    return &plugin_process_baseline;
#endif
}

// Set while the module loads, before any call can reach the engine.
const plugin_process_fn chosen = choose_copy();

}  // namespace

plugin_process_fn plugin_process_chosen() { return chosen; }

void plugin_process(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n)
{
    chosen(p, inputs, outputs, n);
}
