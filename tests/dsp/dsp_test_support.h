// Helpers shared by the engine's tests: bit-pattern checks, a running engine
// on a block of exactly the size it asks for, and the process call's
// floating-point mode.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/plugin.h"
#include "processor/fp_control_register.h"

inline std::uint32_t bits_of(float x) { return std::bit_cast<std::uint32_t>(x); }

inline std::string hex(std::uint32_t b)
{
    char s[16];
    std::snprintf(s, sizeof s, "0x%08X", b);
    return s;
}

// Exact comparison on the bit pattern, both printed in hex on failure.
#define EXPECT_BITS(got, want_bits) \
    EXPECT_EQ(hex(bits_of(got)), hex(want_bits)) << #got << " = " << static_cast<double>(got)
#define ASSERT_BITS(got, want_bits) \
    ASSERT_EQ(hex(bits_of(got)), hex(want_bits)) << #got << " = " << static_cast<double>(got)

// Denormals flushed to zero (or, with false, kept) for the guard's lifetime,
// as the processor sets them around plugin_process.
class ftz_daz_scope {
public:
    explicit ftz_daz_scope(bool on = true) : saved_(fpControlRead())
    {
        fpControlWrite(on ? (saved_ | kFpFlushMask) : (saved_ & ~kFpFlushMask));
    }
    ~ftz_daz_scope() { fpControlWrite(saved_); }
    ftz_daz_scope(const ftz_daz_scope&) = delete;
    ftz_daz_scope& operator=(const ftz_daz_scope&) = delete;

private:
    FpControlWord saved_;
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
