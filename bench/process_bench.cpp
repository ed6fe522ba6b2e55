// The plug-in as a host meets it: a bundle loaded through its exports, one
// process call per block with an empty change list (as DAWs send), beside
// the LADSPA vibrato run through its own per-block calls (connect the ports,
// run) on the same noise. Our sides are the test builds of the bundle that
// each run one copy of the engine's block loop (baseline x86-64, AVX2 where
// the processor has it), or the bundle named by $QV_BUNDLE, or where the
// engine has one copy only, the bundle this build made. Prints ns per
// sample for each row and the ratios ours / peer. Nothing here asserts on
// time. Run with
//   --benchmark_repetitions=12 --benchmark_enable_random_interleaving=true
// so that both sides meet the same machine state; the table keeps the
// fastest repetition of each row (scripts/bench-table.sh runs it twice).
//
// Rows:
// - call_*: parameters in place before the reset, blocks of 1 to 4096
//   samples at 48 kHz with the host's flush-to-zero set and not set, block
//   256 at 44.1 to 192 kHz;
// - changed_*: Rate and Amount changed by automation after the reset, then
//   two seconds of audio for the delay's glide to run its course before the
//   timing starts;
// - x1024: 1024 instances, each taking one block in turn.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "host/session/module_loader.h"
#include "host/session/parameter_changes.h"
#include "host/session/plugin_class.h"
#include "host/session/plugin_session.h"
#include "params/parameters.h"
#include "ratio_reporter.h"
#if QV_BENCH_PEER
#include "ladspa_peer.h"
#endif

namespace {

struct row {
    std::string name;
    float fs;
    float rate;    // Hz
    float amount;  // semitones
    std::int32_t block;
    std::size_t instances;
    bool host_flush;  // the host's FTZ and DAZ bits as it calls
    bool changed;     // parameters changed after the reset, then the glide run
};

std::string khz(float fs) { return fs == 44100.0f ? "44k1" : std::to_string(static_cast<int>(fs / 1000)) + "k"; }

std::vector<row> make_rows()
{
    std::vector<row> rows;
    for (bool flush : {true, false})
        for (std::int32_t block : {1, 8, 32, 64, 256, 4096})
            rows.push_back({"call_48k_block" + std::to_string(block) + (flush ? "_ftz" : "_noftz"), 48000.0f, 3.0f,
                            2.0f, block, 1, flush, false});
    for (float fs : {44100.0f, 96000.0f, 192000.0f})
        rows.push_back({"call_" + khz(fs) + "_block256_ftz", fs, 3.0f, 2.0f, 256, 1, true, false});
    for (float fs : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
        for (float rate : {1.0f, 3.0f})
            rows.push_back({"changed_" + khz(fs) + "_rate" + std::to_string(static_cast<int>(rate)) + "_block256", fs,
                            rate, 2.0f, 256, 1, true, true});
    rows.push_back({"call_48k_block32_x1024", 48000.0f, 3.0f, 2.0f, 32, 1024, true, false});
    return rows;
}

constexpr float settle_seconds = 2.0f;

// `seconds` of noise through every instance, untimed, in the
// floating-point mode the caller set.
template <class Process>
void settle(const row& r, float seconds, Process process)
{
    const std::vector<float> in = bench_noise(bench_span);
    std::vector<float> out(bench_span * r.instances);
    const auto total = static_cast<std::size_t>(seconds * r.fs);
    for (std::size_t done = 0; done < total; done += bench_span)
        run_span(in, out, static_cast<std::size_t>(r.block), r.instances, process);
}

struct side {
    std::string name;
    std::string bundle;
};

// Our sides: see the top.
const std::vector<side>& sides()
{
    static const std::vector<side> found = [] {
        const char* path = std::getenv("QV_BUNDLE");
        if (path != nullptr && *path != '\0') return std::vector<side>{{"ours", path}};
#if defined(QV_COPY_BUNDLE_BASELINE)
        std::vector<side> copies{{"baseline", QV_COPY_BUNDLE_BASELINE}};
        if (__builtin_cpu_supports("avx2")) copies.push_back({"avx2", QV_COPY_BUNDLE_AVX2});
        return copies;
#else
        return std::vector<side>{{"ours", QV_BUNDLE}};
#endif
    }();
    return found;
}

// The bundle of side `s`, loaded once.
qvhost::LoadedModule& bundle(std::size_t s)
{
    static std::vector<std::unique_ptr<qvhost::LoadedModule>> modules;
    while (modules.size() <= s) modules.push_back(nullptr);
    if (!modules[s]) {
        modules[s] = std::make_unique<qvhost::LoadedModule>();
        if (!modules[s]->open(sides()[s].bundle))
            std::fprintf(stderr, "cannot load %s: %s\n", sides()[s].bundle.c_str(), modules[s]->error().c_str());
    }
    return *modules[s];
}

// One instance of ours with the process data a host keeps for it.
struct ours_instance {
    qvhost::PluginSession session;
    float* in_channel[1] = {nullptr};
    float* out_channel[1] = {nullptr};
    Steinberg_Vst_AudioBusBuffers in_bus{};
    Steinberg_Vst_AudioBusBuffers out_bus{};
    Steinberg_Vst_ProcessData data{};

    Steinberg_tresult process(const float* in, float* out, std::int32_t n, Steinberg_Vst_IParameterChanges* changes)
    {
        in_channel[0] = const_cast<float*>(in);
        out_channel[0] = out;
        data.numSamples = n;
        data.inputParameterChanges = changes;
        return session.processor()->lpVtbl->process(session.processor(), &data);
    }
};

double normalized(qvhost::PluginSession& s, Steinberg_Vst_ParamID id, double plain)
{
    Steinberg_Vst_IEditController* c = s.controller();
    return c->lpVtbl->plainParamToNormalized(c, id, plain);
}

// An instance of `cls` prepared at the row's rate with the row's
// parameters, either taken up before a fresh reset or sent after it.
std::unique_ptr<ours_instance> make_ours(const row& r, const qvhost::PluginClass& cls, std::string& error)
{
    auto o = std::make_unique<ours_instance>();
    if (!o->session.open(cls) || !o->session.prepare(r.fs, r.block, Steinberg_Vst_kRealtime)) {
        error = o->session.error();
        return nullptr;
    }
    o->in_bus.numChannels = 1;
    o->in_bus.channelBuffers32 = o->in_channel;
    o->out_bus.numChannels = 1;
    o->out_bus.channelBuffers32 = o->out_channel;
    o->data.processMode = Steinberg_Vst_kRealtime;
    o->data.symbolicSampleSize = Steinberg_Vst_kSample32;
    o->data.numInputs = 1;
    o->data.numOutputs = 1;
    o->data.inputs = &o->in_bus;
    o->data.outputs = &o->out_bus;

    qvhost::ParameterChanges values;
    values.add(kRateParamId, {{0, normalized(o->session, kRateParamId, r.rate)}});
    values.add(kAmountParamId, {{0, normalized(o->session, kAmountParamId, r.amount)}});
    float x = 0.0f, y = 0.0f;
    o->process(&x, &y, 1, values.changes());
    if (!r.changed) {
        // A new activation resets the delays onto the targets of these values.
        o->session.unprepare();
        if (!o->session.prepare(r.fs, r.block, Steinberg_Vst_kRealtime)) {
            error = o->session.error();
            return nullptr;
        }
    }
    return o;
}

void bench_ours(benchmark::State& state, const row& r, std::size_t s)
{
    qvhost::LoadedModule& module = bundle(s);
    const std::vector<qvhost::PluginClass> classes =
        module.factory() != nullptr ? qvhost::audioClasses(module.factory()) : std::vector<qvhost::PluginClass>{};
    if (classes.empty()) {
        state.SkipWithError("bundle not loaded");
        return;
    }
    std::vector<std::unique_ptr<ours_instance>> instances;
    std::string error;
    for (std::size_t k = 0; k < r.instances; ++k) {
        instances.push_back(make_ours(r, classes.front(), error));
        if (!instances.back()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    qvhost::ParameterChanges empty;  // a list every call, with nothing in it
    auto call = [&](std::size_t k, const float* x, float* y, std::size_t n) {
        instances[k]->process(x, y, static_cast<std::int32_t>(n), empty.changes());
    };
    const host_fp_mode mode(r.host_flush);
    if (r.changed) settle(r, settle_seconds, call);
    run_blocks(state, static_cast<std::size_t>(r.block), r.instances, call);
}

void bench_peer(benchmark::State& state, const row& r)
{
#if QV_BENCH_PEER
    ladspa_peer peer(peer_vibrato_library, peer_vibrato_label);
    if (!peer.ok()) {
        state.SkipWithError("peer not installed");
        return;
    }
    for (std::size_t k = 0; k < r.instances; ++k) {
        peer.add_instance(r.fs, peer_vibrato_controls(r.changed ? 3.0f : r.rate, r.changed ? 0.0f : r.amount));
        if (r.changed) peer.set_controls(k, peer_vibrato_controls(r.rate, r.amount));
    }
    auto call = [&](std::size_t k, const float* x, float* y, std::size_t n) { peer.run(k, x, y, n); };
    const host_fp_mode mode(r.host_flush);
    if (r.changed) settle(r, settle_seconds, call);
    run_blocks(state, static_cast<std::size_t>(r.block), r.instances, call);
#else
    (void)r;
    state.SkipWithError("built without ladspa.h");
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> names;
    for (const side& s : sides()) names.push_back(s.name);
    return run_sides_against_peer(argc, argv, make_rows(), names, bench_ours, bench_peer);
}
