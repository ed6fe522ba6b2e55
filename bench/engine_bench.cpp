// Block processing speed of the vibrato engine, each copy of its block loop
// (baseline x86-64, AVX2 where built and where the processor has it), beside
// a LADSPA vibrato run on the same noise, in one process. Prints ns per
// sample for each row and the ratios ours / peer. Nothing here asserts on time. Run with
//   --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true
// so that both sides meet the same machine state; the table keeps the
// fastest repetition of each row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "dsp/plugin.h"
#include "dsp/fp_mode_guard.h"
#include "dsp/plugin_copies.h"
#include "ratio_reporter.h"
#if QV_BENCH_PEER
#include "ladspa_peer.h"
#endif

namespace {

struct row {
    const char* name;
    float fs;
    float amount;  // semitones for ours; the peer runs at depth 10 %, or 0 when this is 0
    std::size_t block;
    std::size_t instances;
};

constexpr row rows[] = {
    {"48k_amount2_block1", 48000.0f, 2.0f, 1, 1},
    {"48k_amount2_block32", 48000.0f, 2.0f, 32, 1},
    {"48k_amount2_block256", 48000.0f, 2.0f, 256, 1},
    {"48k_amount2_block4096", 48000.0f, 2.0f, 4096, 1},
    {"48k_amount0_block256", 48000.0f, 0.0f, 256, 1},
    {"192k_amount2_block256", 192000.0f, 2.0f, 256, 1},
    {"48k_amount2_block256_x256", 48000.0f, 2.0f, 256, 256},
};

struct engine_instance {
    plugin engine;
    std::vector<float> memory;
};

std::unique_ptr<engine_instance> make_engine(const row& r)
{
    auto e = std::make_unique<engine_instance>();
    std::memset(&e->engine, 0, sizeof e->engine);
    plugin_init(&e->engine);
    plugin_set_parameter(&e->engine, plugin_param_rate, 3.0f);
    plugin_set_parameter(&e->engine, plugin_param_amount, r.amount);
    plugin_set_sample_rate(&e->engine, r.fs);
    e->memory.resize(plugin_memory_size(&e->engine) / sizeof(float));
    plugin_attach_memory(&e->engine, e->memory.data());
    plugin_reset(&e->engine);
    return e;
}

struct copy {
    std::string name;
    plugin_process_fn process;
};

std::vector<copy> copies()
{
    std::vector<copy> c{{"baseline", &plugin_process_baseline}};
#if defined(QV_ENGINE_AVX2_COPY)
    if (plugin_cpu_runs_avx2()) c.push_back({"avx2", &plugin_process_avx2});
#endif
    return c;
}

void bench_ours(benchmark::State& state, const row& r, std::size_t side)
{
    const plugin_process_fn process = copies()[side].process;
    std::vector<std::unique_ptr<engine_instance>> engines;
    for (std::size_t k = 0; k < r.instances; ++k) engines.push_back(make_engine(r));
    const FpModeGuard mode;  // the process call's floating-point mode
    run_blocks(state, r.block, r.instances, [&](std::size_t k, const float* x, float* y, std::size_t n) {
        process(&engines[k]->engine, &x, &y, n);
    });
}

void bench_peer(benchmark::State& state, const row& r)
{
#if QV_BENCH_PEER
    ladspa_peer peer(peer_vibrato_library, peer_vibrato_label);
    if (!peer.ok()) {
        state.SkipWithError("peer not installed");
        return;
    }
    const std::vector<ladspa_control> controls = peer_vibrato_controls(3.0f, r.amount);
    for (std::size_t k = 0; k < r.instances; ++k) peer.add_instance(r.fs, controls);
    const FpModeGuard mode;
    run_blocks(state, r.block, r.instances,
               [&](std::size_t k, const float* x, float* y, std::size_t n) { peer.run(k, x, y, n); });
#else
    (void)r;
    state.SkipWithError("built without ladspa.h");
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> sides;
    for (const copy& c : copies()) sides.push_back(c.name);
    return run_sides_against_peer(argc, argv, std::vector<row>(std::begin(rows), std::end(rows)), sides, bench_ours,
                                  bench_peer);
}
