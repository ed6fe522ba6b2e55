// Shared by the benchmarks: the noise they feed both sides, and the
// floating-point mode a host leaves when it calls.
#pragma once

#include <xmmintrin.h>

#include <cstdint>
#include <vector>

// Deterministic noise in [-0.5, 0.5).
inline std::vector<float> bench_noise(std::size_t n)
{
    std::vector<float> v(n);
    std::uint32_t s = 0x9E3779B9u;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<std::int32_t>(s)) * (0.5f / 2147483648.0f);
    }
    return v;
}

// Flush-to-zero and denormals-are-zero set (or cleared) for the scope, as a
// host may leave them.
class host_fp_mode {
public:
    explicit host_fp_mode(bool flush) : saved_(_mm_getcsr())
    {
        _mm_setcsr(flush ? (saved_ | 0x8040u) : (saved_ & ~0x8040u));
    }
    ~host_fp_mode() { _mm_setcsr(saved_); }
    host_fp_mode(const host_fp_mode&) = delete;
    host_fp_mode& operator=(const host_fp_mode&) = delete;

private:
    unsigned saved_;
};
