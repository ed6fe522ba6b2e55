// Block processing speed of the vibrato engine beside a LADSPA vibrato run on
// the same noise, in one process. Prints ns per sample for each row and the
// ratio ours / peer. Nothing here asserts on time. Run with
//   --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true
// so that both sides meet the same machine state; the table keeps the
// fastest repetition of each row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dsp/plugin.h"
#include "processor/fp_mode_guard.h"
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

// Samples each instance processes per iteration.
constexpr std::size_t span = 4096;

std::vector<float> noise(std::size_t n)
{
    std::vector<float> v(n);
    std::uint32_t s = 0x9E3779B9u;
    for (float& x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<float>(static_cast<std::int32_t>(s)) * (0.5f / 2147483648.0f);
    }
    return v;
}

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

template <class Process>
void run_blocks(benchmark::State& state, const row& r, Process process)
{
    const std::vector<float> in = noise(span);
    std::vector<float> out(span * r.instances);
    const FpModeGuard mode;  // the process call's floating-point mode
    for (auto _ : state) {
        for (std::size_t at = 0; at < span; at += r.block)
            for (std::size_t k = 0; k < r.instances; ++k) process(k, &in[at], &out[k * span + at], r.block);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * span * r.instances));
}

void bench_ours(benchmark::State& state, const row& r)
{
    std::vector<std::unique_ptr<engine_instance>> engines;
    for (std::size_t k = 0; k < r.instances; ++k) engines.push_back(make_engine(r));
    run_blocks(state, r, [&](std::size_t k, const float* x, float* y, std::size_t n) {
        plugin_process(&engines[k]->engine, &x, &y, n);
    });
}

void bench_peer(benchmark::State& state, const row& r)
{
#if QV_BENCH_PEER
    ladspa_peer peer("/usr/lib/ladspa/tap_vibrato.so", "tap_vibrato");
    if (!peer.ok()) {
        state.SkipWithError("peer not installed");
        return;
    }
    const std::vector<ladspa_control> controls = {{"Frequency [Hz]", 3.0f},
                                                  {"Depth [%]", r.amount == 0.0f ? 0.0f : 10.0f},
                                                  {"Dry Level [dB]", -90.0f},
                                                  {"Wet Level [dB]", 0.0f}};
    for (std::size_t k = 0; k < r.instances; ++k) peer.add_instance(r.fs, controls);
    run_blocks(state, r, [&](std::size_t k, const float* x, float* y, std::size_t n) { peer.run(k, x, y, n); });
#else
    (void)r;
    state.SkipWithError("built without ladspa.h");
#endif
}

// Keeps ns per sample of every run (the fastest of its repetitions) and
// prints the ratio table at the end.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto items = run.counters.find("items_per_second");
            if (run.error_occurred || run.run_type != Run::RT_Iteration || items == run.counters.end() ||
                items->second.value <= 0.0)
                continue;
            // The fastest repetition: the least disturbed by the rest of the machine.
            const double ns = 1e9 / items->second.value;
            auto [at, fresh] = ns_per_sample_.try_emplace(run.run_name.str(), ns);
            if (!fresh && ns < at->second) at->second = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void print_table() const
    {
        std::printf("\n%-28s %12s %12s %10s\n", "row", "ours ns/smp", "peer ns/smp", "ours/peer");
        for (const row& r : rows) {
            const double ours = find(std::string("ours/") + r.name);
            const double peer = find(std::string("peer/") + r.name);
            if (peer > 0.0)
                std::printf("%-28s %12.3f %12.3f %10.3f\n", r.name, ours, peer, ours / peer);
            else
                std::printf("%-28s %12.3f %12s %10s\n", r.name, ours, "-", "-");
        }
    }

private:
    double find(const std::string& prefix) const
    {
        for (const auto& [name, ns] : ns_per_sample_)
            if (name.rfind(prefix, 0) == 0) return ns;
        return 0.0;
    }
    std::map<std::string, double> ns_per_sample_;
};

}  // namespace

int main(int argc, char** argv)
{
    for (const row& r : rows) {
        benchmark::RegisterBenchmark((std::string("ours/") + r.name).c_str(), bench_ours, r);
        benchmark::RegisterBenchmark((std::string("peer/") + r.name).c_str(), bench_peer, r);
    }
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_table();
    benchmark::Shutdown();
    return 0;
}
