// Shared by the benchmarks: the noise they feed both sides, the block loop
// they time, and the floating-point mode a host leaves when it calls.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/fp_control_register.h"
#include "tests/support/seeded_noise.h"

// Deterministic noise in [-0.5, 0.5).
inline std::vector<float> bench_noise(std::size_t n) { return qvtest::seededNoise(n, 0x9E3779B9u, 0.5f); }

// Samples each instance processes per pass.
inline constexpr std::size_t bench_span = 4096;

// One pass: `process(instance, in, out, n)` over `bench_span` samples of
// every instance, block by block, instances in turn; instance k writes its
// own span of `out`.
template <class Process>
void run_span(const std::vector<float>& in, std::vector<float>& out, std::size_t block, std::size_t instances,
              Process& process)
{
    for (std::size_t at = 0; at < bench_span; at += block)
        for (std::size_t k = 0; k < instances; ++k) process(k, &in[at], &out[k * bench_span + at], block);
}

// One pass per timed iteration, on noise. The caller sets the floating-point
// mode the calls meet.
template <class Process>
void run_blocks(benchmark::State& state, std::size_t block, std::size_t instances, Process process)
{
    const std::vector<float> in = bench_noise(bench_span);
    std::vector<float> out(bench_span * instances);
    for (auto _ : state) {
        run_span(in, out, block, instances, process);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * bench_span * instances));
}

// Flush-to-zero and denormals-are-zero set (or cleared) for the scope, as a
// host may leave them.
class host_fp_mode {
public:
    explicit host_fp_mode(bool flush) : saved_(fpControlRead())
    {
        fpControlWrite(flush ? (saved_ | kFpFlushMask) : (saved_ & ~kFpFlushMask));
    }
    ~host_fp_mode() { fpControlWrite(saved_); }
    host_fp_mode(const host_fp_mode&) = delete;
    host_fp_mode& operator=(const host_fp_mode&) = delete;

private:
    FpControlWord saved_;
};
