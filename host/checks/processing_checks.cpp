// Checks of the audio: sample rates, block sizes, well-behaved output for
// hard input, a clean reset, and automation that reaches the processor.
#include <algorithm>
#include <array>
#include <functional>

#include "host/session/block_renderer.h"
#include "host/checks/check.h"
#include "host/checks/check_support.h"
#include "host/text/result_text.h"
#include "host/signals/test_signals.h"

namespace qvhost {

namespace {

constexpr double kMaxAutomationSeconds = 10.0;
constexpr std::array<double, 8> kRates = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

// The value of parameter number `i` in each of the settings the checks try.
using Setting = std::function<double(std::size_t i, const ParameterDescription&)>;
const std::array<std::pair<const char*, Setting>, 3> kSettings = {{
    {"every parameter at its maximum", [](std::size_t, const ParameterDescription&) { return 1.0; }},
    {"parameters alternately at minimum and maximum",
     [](std::size_t i, const ParameterDescription&) { return i % 2 ? 1.0 : 0.0; }},
    {"parameters alternately at maximum and minimum",
     [](std::size_t i, const ParameterDescription&) { return i % 2 ? 0.0 : 1.0; }},
}};

// `automated`: the parameters a host automates.
AutomationSchedule settingAtStart(const std::vector<ParameterDescription>& automated, const Setting& setting)
{
    AutomationSchedule schedule;
    for (std::size_t i = 0; i < automated.size(); ++i) schedule.add({0, automated[i].id, setting(i, automated[i])});
    return schedule;
}

// A fresh instance renders `input` with the given automation, made from its
// automatable parameters, and block sizes.
struct Rendered {
    std::vector<float> output;
    std::string error;
};
Rendered renderFresh(const PluginClass& plugin, const std::vector<float>& input, double rate,
                     const std::function<AutomationSchedule(const std::vector<ParameterDescription>&)>& automation,
                     const std::function<std::int32_t(std::size_t block)>& blockSize)
{
    Rendered r;
    PluginSession session;
    if (r.error = openPrepared(session, plugin, rate, 4096); !r.error.empty()) return r;
    AutomationSchedule schedule = automation(automatable(describeParameters(session.controller())));
    std::vector<float> in = input;
    r.output.assign(input.size(), 0.0f);
    std::vector<std::vector<float>> extra(static_cast<std::size_t>(std::max(session.outputChannels() - 1, 0)),
                                          std::vector<float>(4096));
    ParameterChanges changes;
    std::int64_t position = 0;
    for (std::size_t block = 0; position < static_cast<std::int64_t>(in.size()); ++block) {
        const auto n = static_cast<std::int32_t>(
            std::min<std::int64_t>(blockSize(block), static_cast<std::int64_t>(in.size()) - position));
        std::vector<float*> inputs(static_cast<std::size_t>(session.inputChannels()), in.data() + position);
        std::vector<float*> outputs{r.output.data() + position};
        for (auto& e : extra) outputs.push_back(e.data());
        schedule.fill(changes, position, n);
        if (Steinberg_tresult result = session.process(inputs.data(), outputs.data(), n, changes.changes());
            result != Steinberg_kResultOk) {
            r.error = "process gives " + resultText(result);
            return r;
        }
        position += n;
    }
    return r;
}

std::function<std::int32_t(std::size_t)> constantBlocks(std::int32_t n)
{
    return [n](std::size_t) { return n; };
}

CheckOutcome sampleRates(const PluginClass& plugin)
{
    for (double rate : kRates) {
        const std::vector<float> input = noise(static_cast<std::size_t>(rate / 2));
        for (const auto& [name, value] : kSettings) {
            const auto& setting = value;  // clang 14 cannot capture a structured binding
            Rendered r = renderFresh(
                plugin, input, rate, [&](const auto& parameters) { return settingAtStart(parameters, setting); },
                constantBlocks(512));
            const std::string at = "at " + std::to_string(static_cast<int>(rate)) + " Hz with " + name + ": ";
            if (!r.error.empty()) return failed(at + r.error);
            if (std::string bad = firstBadSample(r.output); !bad.empty()) return failed(at + "the output's " + bad);
        }
    }
    return passed();
}

// The same input and automation in blocks of 64 and in the other sizes, each
// through a fresh instance.
struct BlockRuns {
    Rendered reference;
    std::vector<std::pair<std::string, Rendered>> others;
};
BlockRuns renderInBlocks(const PluginClass& plugin)
{
    const std::vector<float> input = noise(20000, 7);
    auto automation = [](const std::vector<ParameterDescription>& automated) {
        return pointsForAll(automated, awayFromDefault);
    };
    // Sizes from a fixed pseudo-random sequence, empty blocks among them.
    auto varying = [](std::size_t block) {
        const std::uint32_t h = static_cast<std::uint32_t>(block) * 2654435761u;
        return block % 5 == 3 ? 0 : static_cast<std::int32_t>((h >> 16) % 1000) + 1;
    };
    auto emptyBetween = [](std::size_t block) { return block % 2 ? 0 : 64; };
    const std::pair<const char*, std::function<std::int32_t(std::size_t)>> runs[] = {
        {"blocks of 1", constantBlocks(1)},       {"blocks of 2", constantBlocks(2)},
        {"blocks of 4096", constantBlocks(4096)}, {"blocks of 64 with empty blocks between them", emptyBetween},
        {"blocks of varying size", varying},
    };
    BlockRuns out;
    out.reference = renderFresh(plugin, input, kCheckRate, automation, constantBlocks(64));
    for (const auto& [name, sizes] : runs)
        out.others.emplace_back(name, renderFresh(plugin, input, kCheckRate, automation, sizes));
    return out;
}

CheckOutcome blockSizes(const PluginClass& plugin)
{
    const BlockRuns runs = renderInBlocks(plugin);
    std::vector<std::pair<std::string, const Rendered*>> all{{"blocks of 64", &runs.reference}};
    for (const auto& [name, r] : runs.others) all.emplace_back(name, &r);
    for (const auto& [name, r] : all) {
        if (!r->error.empty()) return failed("with " + name + ": " + r->error);
        if (std::string bad = firstBadSample(r->output); !bad.empty())
            return failed("with " + name + " the output's " + bad);
    }
    return passed();
}

CheckOutcome blockSizeConsistency(const PluginClass& plugin)
{
    const BlockRuns runs = renderInBlocks(plugin);
    if (!runs.reference.error.empty()) return failed("with blocks of 64: " + runs.reference.error);
    for (const auto& [name, r] : runs.others) {
        if (!r.error.empty()) return failed("with " + name + ": " + r.error);
        if (auto i = firstDifference(runs.reference.output, r.output))
            return failed("with " + name + " the output differs from blocks of 64 at sample " + std::to_string(*i));
    }
    return passed();
}

// Hard input through fresh instances: noise, silence, subnormal input and
// noise under automation that jumps between the ends of every parameter.
struct HardRun {
    const char* name;
    bool normalInput;
    Rendered rendered;
};
std::vector<HardRun> renderHardInput(const PluginClass& plugin)
{
    constexpr std::size_t length = static_cast<std::size_t>(kCheckRate);
    std::vector<float> tiny = noise(length, 3, 1.0f);
    for (float& s : tiny) s *= 1e-39f;  // subnormal input
    // Every block of 64 jumps between the ends of every parameter, twice.
    auto extreme = [](const std::vector<ParameterDescription>& automated) {
        AutomationSchedule schedule;
        for (std::size_t at = 0; at < length; at += 64)
            for (const ParameterDescription& p : automated) {
                const double first = (at / 64) % 2 ? 1.0 : 0.0;
                schedule.add({static_cast<std::int64_t>(at), p.id, first});
                schedule.add({static_cast<std::int64_t>(at + 40), p.id, 1.0 - first});
            }
        return schedule;
    };
    auto away = [](const std::vector<ParameterDescription>& automated) {
        return pointsForAll(automated, awayFromDefault);
    };
    const struct {
        const char* name;
        bool normalInput;
        std::vector<float> input;
        std::function<AutomationSchedule(const std::vector<ParameterDescription>&)> automation;
    } runs[] = {
        {"noise", true, noise(length), away},
        {"silence", true, std::vector<float>(length), away},
        {"subnormal input", false, tiny, away},
        {"noise under extreme automation", true, noise(length, 5), extreme},
    };
    std::vector<HardRun> out;
    for (const auto& run : runs)
        out.push_back({run.name, run.normalInput,
                       renderFresh(plugin, run.input, kCheckRate, run.automation, constantBlocks(64))});
    return out;
}

CheckOutcome outputFinite(const PluginClass& plugin)
{
    for (const HardRun& run : renderHardInput(plugin)) {
        if (!run.rendered.error.empty()) return failed(std::string("with ") + run.name + ": " + run.rendered.error);
        if (std::string bad = firstBadSample(run.rendered.output); !bad.empty())
            return failed(std::string("with ") + run.name + " the output's " + bad);
    }
    return passed();
}

// Subnormal output costs the host time; subnormal input may pass through.
CheckOutcome outputSubnormal(const PluginClass& plugin)
{
    for (const HardRun& run : renderHardInput(plugin)) {
        if (!run.normalInput) continue;
        if (!run.rendered.error.empty()) return failed(std::string("with ") + run.name + ": " + run.rendered.error);
        if (std::string bad = firstBadSample(run.rendered.output, SampleFault::subnormal); !bad.empty())
            return failed(std::string("with ") + run.name + " the output's " + bad);
    }
    return passed();
}

CheckOutcome silenceAfterReset(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openPrepared(session, plugin); !why.empty()) return failed(why);
    AutomationSchedule schedule = pointsForAll(automatable(describeParameters(session.controller())), awayFromDefault);
    renderMono(session, noise(static_cast<std::size_t>(kCheckRate)), kCheckBlock, &schedule);
    if (!session.prepare(kCheckRate, 4096)) return failed("activating again: " + session.error());
    const std::vector<float> out =
        renderMono(session, std::vector<float>(static_cast<std::size_t>(kCheckRate)), kCheckBlock);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0.0f) return failed("sample " + std::to_string(i) + " is " + std::to_string(out[i]));
    return passed();
}

// Long enough for the output to show what the input did: the reported latency
// and tail, and at least a second.
std::size_t automationLength(const PluginClass& plugin)
{
    PluginSession session;
    double seconds = 1.0;
    if (openPrepared(session, plugin).empty()) {
        Steinberg_Vst_IAudioProcessor* p = session.processor();
        const Steinberg_uint32 tail = p->lpVtbl->getTailSamples(p);
        const double reported = tail == Steinberg_Vst_kInfiniteTail
                                    ? kMaxAutomationSeconds
                                    : (static_cast<double>(p->lpVtbl->getLatencySamples(p)) + tail) / kCheckRate;
        seconds = std::min(std::max(seconds, reported + 0.25), kMaxAutomationSeconds);
    }
    const auto blocks = static_cast<std::size_t>(seconds * kCheckRate / kCheckBlock) + 1;
    return blocks * static_cast<std::size_t>(kCheckBlock);
}

CheckOutcome automationApplied(const PluginClass& plugin)
{
    const std::vector<float> input = noise(automationLength(plugin), 11);
    auto none = [](const std::vector<ParameterDescription>&) { return AutomationSchedule(); };
    Rendered plain = renderFresh(plugin, input, kCheckRate, none, constantBlocks(kCheckBlock));
    if (!plain.error.empty()) return failed(plain.error);

    struct Placement {
        const char* name;
        std::int64_t at;
    };
    for (const Placement& place : {Placement{"at the start of a block", 0}, Placement{"inside a block", 37}}) {
        const std::string where = std::string("points ") + place.name;
        PluginSession session;
        if (std::string why = openPrepared(session, plugin); !why.empty()) return failed(why);
        const std::vector<ParameterDescription> parameters = automatable(describeParameters(session.controller()));
        if (parameters.empty()) return passed();
        const auto before = session.saveState();
        AutomationSchedule schedule = pointsForAll(parameters, awayFromDefault, place.at);
        const std::vector<float> out = renderMono(session, input, kCheckBlock, &schedule);
        const auto after = session.saveState();
        if (!before || !after) return failed("getState refused");
        if (*before == *after)
            return failed(where + " do not reach the processor: its state stays " + hexBytes(*after));
        if (place.at == 0 && !firstDifference(plain.output, out))
            return failed(where + " leave the output as it is without them");
    }
    return passed();
}

}  // namespace

void addProcessingChecks(std::vector<Check>& checks)
{
    checks.push_back({"sample-rates", kRequired,
                      "noise at 22050 to 192000 Hz with parameters at their ends gives finite output", sampleRates});
    checks.push_back({"block-sizes", kRequired,
                      "blocks of 1, 2, 64 and 4096 samples, empty blocks and varying sizes are processed, with finite "
                      "output",
                      blockSizes});
    checks.push_back({"block-size-consistency", kRecommended,
                      "blocks of 1, 2, 64 and 4096 samples, empty blocks and varying sizes give the same output",
                      blockSizeConsistency});
    checks.push_back({"output-finite", kRequired,
                      "noise, silence, subnormal input and extreme automation give no NaN or infinity", outputFinite});
    checks.push_back({"output-subnormal", kRecommended,
                      "noise, silence and extreme automation (normal input) give no subnormal output",
                      outputSubnormal});
    checks.push_back({"silence-after-reset", kRecommended,
                      "after audio and a reset (deactivate, activate) silence in gives silence out",
                      silenceAfterReset});
    checks.push_back({"automation", kRequired,
                      "parameter points at and after a block's start reach the processor and change the output, "
                      "over the reported latency and tail and at least a second",
                      automationApplied});
}

}  // namespace qvhost
