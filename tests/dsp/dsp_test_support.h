// Helpers shared by the engine's tests: bit-pattern checks, a running engine
// on a block of exactly the size it asks for, and the process call's
// floating-point mode.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dsp/plugin.h"
#include "dsp/fp_mode_guard.h"
#include "dsp/plugin_copies.h"
#include "dsp/plugin_steps.h"
#include "tests/support/bit_text.h"

inline std::uint32_t bits_of(float x) { return std::bit_cast<std::uint32_t>(x); }

using qvtest::hexBits;

// Exact comparison on the bit pattern, both printed in hex on failure.
#define EXPECT_BITS(got, want_bits)                                                  \
    EXPECT_EQ(hexBits(bits_of(got)), hexBits(static_cast<std::uint32_t>(want_bits))) \
        << #got << " = " << static_cast<double>(got)
#define ASSERT_BITS(got, want_bits)                                                  \
    ASSERT_EQ(hexBits(bits_of(got)), hexBits(static_cast<std::uint32_t>(want_bits))) \
        << #got << " = " << static_cast<double>(got)

// Flush-to-zero and denormals-are-zero while it lives, through the
// processor's own guard of plugin_process; off, the mode stays as the test
// program starts (both bits clear).
class ftz_daz_scope {
public:
    explicit ftz_daz_scope(bool on = true)
    {
        if (on) guard_.emplace();
    }

private:
    std::optional<FpModeGuard> guard_;
};

// An engine set up the way the processor does it: zero-filled, initialised,
// parameters applied, then sample rate, memory and reset.
struct running_engine {
    plugin p;
    std::vector<float> ring;  // exactly plugin_memory_size bytes, so a stray read trips the sanitizer

    running_engine(float fs, float rate, float amount)
    {
        std::memset(&p, 0, sizeof p);
        plugin_init(&p);
        plugin_set_parameter(&p, plugin_param_rate, rate);
        plugin_set_parameter(&p, plugin_param_amount, amount);
        activate(fs);
    }

    void activate(float fs)
    {
        plugin_set_sample_rate(&p, fs);
        ring.assign(plugin_memory_size(&p) / sizeof(float), -1.0f);
        plugin_attach_memory(&p, ring.data());
        plugin_reset(&p);
    }

    std::vector<float> process(const std::vector<float>& in)
    {
        std::vector<float> out(in.size());
        const float* x = in.data();
        float* y = out.data();
        plugin_process(&p, &x, &y, in.size());
        return out;
    }
};

// The ways to run a block: each copy of the block loop this build has, and
// the step-by-step path. A copy this processor cannot run is marked so.
struct engine_path {
    const char* name;
    plugin_process_fn process;
    bool runs_here;
};

inline std::vector<engine_path> block_loop_copies()
{
    std::vector<engine_path> copies{{"baseline", &plugin_process_baseline, true}};
#if defined(QV_ENGINE_AVX2_COPY)
    copies.push_back({"avx2", &plugin_process_avx2, plugin_cpu_runs_avx2()});
#endif
    return copies;
}

inline std::vector<engine_path> engine_paths()
{
    std::vector<engine_path> paths = block_loop_copies();
    paths.push_back({"steps", &plugin_process_by_steps, true});
    return paths;
}

inline void PrintTo(const engine_path& e, std::ostream* os) { *os << e.name; }

// Skips the test when the processor cannot run this copy.
#define SKIP_UNLESS_RUNS_HERE(path) \
    if (!(path).runs_here) GTEST_SKIP() << (path).name << " copy: this processor cannot run it"
