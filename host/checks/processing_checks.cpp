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

// sampleRates opens a fresh instance for each rate and setting, 8 * 3 = 24 in all, so an added
// rate costs three more renders.
constexpr std::array<double, 8> kRates = {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

// The value of parameter number `i` in each of the settings the checks try.
using Setting = std::function<double(std::size_t i, const ParameterDescription&)>;
// The index is the place in the filtered list, not the parameter id. The two alternating settings
// mirror each other, so between them each parameter meets both of its ends.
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
    // All points sit at sample 0, so they belong to the first block, before the sound they are
    // meant to shape.
    AutomationSchedule schedule;
    for (std::size_t i = 0; i < automated.size(); ++i) schedule.add({0, automated[i].id, setting(i, automated[i])});
    return schedule;
}

// A fresh instance renders `input` with the given automation, made from its
// automatable parameters, and block sizes.
struct Rendered {
    // Sized for the whole input before rendering. When `error` is set it may be empty or filled
    // only up to the block that failed, so callers look at the error first.
    Channels output;  // every output channel
    std::string error;
};
Rendered renderFresh(const PluginClass& plugin, const std::vector<float>& input, double rate,
                     const std::function<AutomationSchedule(const std::vector<ParameterDescription>&)>& automation,
                     const std::function<std::int32_t(std::size_t block)>& blockSize)
{
    // Opens its own session, so no run inherits state from another. Each pass takes a size, points
    // every channel at the current position, collects the points for that stretch and processes
    // it. The first refusal ends the render.
    Rendered r;
    PluginSession session;
    if (r.error = openPrepared(session, plugin, rate, 4096); !r.error.empty()) return r;
    // The schedule comes from a function because the parameter ids are known only once the session
    // is open.
    AutomationSchedule schedule = automation(automatable(describeParameters(session.controller())));
    // process takes pointers to writable samples, so the plug-in gets a copy and the caller's
    // input stays the same for the next run.
    std::vector<float> in = input;
    r.output.assign(static_cast<std::size_t>(std::max(session.outputChannels(), 1)), std::vector<float>(in.size()));
    ParameterChanges changes;
    std::int64_t position = 0;
    // The block number also counts empty blocks, which leave the position where it is. A size
    // function must therefore return something above 0 again and again, or the loop does not end.
    for (std::size_t block = 0; position < static_cast<std::int64_t>(in.size()); ++block) {
        // The last block is cut to what is left: 20000 samples in blocks of 4096 make four full
        // ones and one of 3616. Sizes must not exceed the 4096 the session was prepared for.
        const auto n = static_cast<std::int32_t>(
            std::min<std::int64_t>(blockSize(block), static_cast<std::int64_t>(in.size()) - position));
        // All input channels share one buffer, so they carry the same signal.
        std::vector<float*> inputs(static_cast<std::size_t>(std::max(session.inputChannels(), 0)),
                                   in.data() + position);
        std::vector<float*> outputs;
        for (auto& channel : r.output) outputs.push_back(channel.data() + position);
        schedule.fill(changes, position, n);
        // Called for empty blocks too; their points, if the schedule yields some, go along with
        // zero samples.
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
    // The size is captured by value, as the returned function outlives this call.
    return [n](std::size_t) { return n; };
}

CheckOutcome sampleRates(const PluginClass& plugin)
{
    for (double rate : kRates) {
        // Half a second whatever the rate: 11025 samples at 22050 Hz, 96000 at 192000 Hz.
        const std::vector<float> input = noise(static_cast<std::size_t>(rate / 2));
        for (const auto& [name, value] : kSettings) {
            const auto& setting = value;  // clang 14 cannot capture a structured binding
            Rendered r = renderFresh(
                plugin, input, rate, [&](const auto& parameters) { return settingAtStart(parameters, setting); },
                constantBlocks(512));
            const std::string at = "at " + std::to_string(static_cast<int>(rate)) + " Hz with " + name + ": ";
            // The error goes first, because a render that stopped early leaves output that says
            // nothing about the plug-in's sound.
            if (!r.error.empty()) return failed(at + r.error);
            if (std::string bad = badOutput(r.output); !bad.empty()) return failed(at + bad);
        }
    }
    return passed();
}

// The same input and automation in blocks of 64 and in the other sizes, each
// through a fresh instance.
struct BlockRuns {
    // Blocks of 64 are the yardstick the other sizes are held against.
    Rendered reference;
    Rendered again;  // blocks of 64 once more, for a plug-in whose output varies by itself
    std::vector<std::pair<std::string, Rendered>> others;
};
BlockRuns renderInBlocks(const PluginClass& plugin)
{
    // Input, rate and automation are the same for all runs, so a difference can come only from the
    // block sizes or from the plug-in itself.
    const std::vector<float> input = noise(20000, 7);
    auto automation = [](const std::vector<ParameterDescription>& automated) {
        return pointsForAll(automated, awayFromDefault);
    };
    // Sizes from a fixed pseudo-random sequence, empty blocks among them.
    auto varying = [](std::size_t block) {
        // The product wraps around in 32 bits, which is defined for unsigned numbers, so every run
        // and every platform gets the same sizes.
        const std::uint32_t h = static_cast<std::uint32_t>(block) * 2654435761u;
        // Blocks 3, 8, 13 and so on are empty; the others hold 1 to 1000 samples. Block 0 gets 1,
        // and block 1 gets 40503 % 1000 + 1 = 504.
        return block % 5 == 3 ? 0 : static_cast<std::int32_t>((h >> 16) % 1000) + 1;
    };
    // Even blocks carry 64 samples, so the audio is cut as in the reference and just the empty
    // calls between differ.
    auto emptyBetween = [](std::size_t block) { return block % 2 ? 0 : 64; };
    const std::pair<const char*, std::function<std::int32_t(std::size_t)>> runs[] = {
        {"blocks of 1", constantBlocks(1)},       {"blocks of 2", constantBlocks(2)},
        {"blocks of 4096", constantBlocks(4096)}, {"blocks of 64 with empty blocks between them", emptyBetween},
        {"blocks of varying size", varying},
    };
    BlockRuns out;
    // Errors are kept, not judged: both callers go through the runs and word the failure
    // themselves.
    out.reference = renderFresh(plugin, input, kCheckRate, automation, constantBlocks(64));
    out.again = renderFresh(plugin, input, kCheckRate, automation, constantBlocks(64));
    for (const auto& [name, sizes] : runs)
        out.others.emplace_back(name, renderFresh(plugin, input, kCheckRate, automation, sizes));
    return out;
}

CheckOutcome blockSizes(const PluginClass& plugin)
{
    const BlockRuns runs = renderInBlocks(plugin);
    // The list holds pointers into `runs`, which has to outlive it. The second render in blocks of
    // 64 is left out, as it repeats the sizes of the first.
    std::vector<std::pair<std::string, const Rendered*>> all{{"blocks of 64", &runs.reference}};
    for (const auto& [name, r] : runs.others) all.emplace_back(name, &r);
    for (const auto& [name, r] : all) {
        if (!r->error.empty()) return failed("with " + name + ": " + r->error);
        if (std::string bad = badOutput(r->output); !bad.empty()) return failed("with " + name + " " + bad);
    }
    return passed();
}

CheckOutcome blockSizeConsistency(const PluginClass& plugin)
{
    const BlockRuns runs = renderInBlocks(plugin);
    for (const Rendered* r : {&runs.reference, &runs.again})
        if (!r->error.empty()) return failed("with blocks of 64: " + r->error);
    // This has to come before the other sizes are compared: a plug-in with random content would
    // otherwise be blamed for its handling of blocks.
    if (auto d = firstDifferenceIn(runs.reference.output, runs.again.output))
        return failed(
            "not deterministic: two fresh instances given the same input and automation in blocks of 64 "
            "differ " +
            differenceText(*d, runs.reference.output) + ", so block sizes cannot be compared");
    for (const auto& [name, r] : runs.others) {
        if (!r.error.empty()) return failed("with " + name + ": " + r.error);
        // The comparison is by bits, so a difference in the last digit of one sample is enough.
        if (auto d = firstDifferenceIn(runs.reference.output, r.output))
            return failed("with " + name + " the output differs from blocks of 64 " + differenceText(*d, r.output));
    }
    return passed();
}

// Hard input through fresh instances: noise, silence, subnormal input and
// noise under automation that jumps between the ends of every parameter.
struct HardRun {
    const char* name;
    // False where the input itself is subnormal; outputSubnormal skips such a run, outputFinite
    // judges it like the others.
    bool normalInput;
    Rendered rendered;
};
std::vector<HardRun> renderHardInput(const PluginClass& plugin)
{
    constexpr std::size_t length = static_cast<std::size_t>(kCheckRate);
    std::vector<float> tiny = noise(length, 3, 1.0f);
    // The smallest normal float is about 1.18e-38, so a sample of 1 becomes 1e-39 and falls below
    // it, and smaller samples do too.
    for (float& s : tiny) s *= 1e-39f;  // subnormal input
    // Every block of 64 jumps between the ends of every parameter, twice.
    auto extreme = [](const std::vector<ParameterDescription>& automated) {
        AutomationSchedule schedule;
        // Points of one parameter are added in rising order of time: 0, 40, 64, 104 and so on. The
        // last lands on sample 47976, still inside the 48000 of the input.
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
    // All runs are rendered before a caller sees the first, each through its own instance, so what
    // one input leaves behind cannot spoil the next.
    for (const auto& run : runs)
        out.push_back({run.name, run.normalInput,
                       renderFresh(plugin, run.input, kCheckRate, run.automation, constantBlocks(64))});
    return out;
}

CheckOutcome outputFinite(const PluginClass& plugin)
{
    for (const HardRun& run : renderHardInput(plugin)) {
        if (!run.rendered.error.empty()) return failed(std::string("with ") + run.name + ": " + run.rendered.error);
        // Stops at the first run with a bad sample, so a message names one input even when several
        // fail.
        if (std::string bad = badOutput(run.rendered.output); !bad.empty())
            return failed(std::string("with ") + run.name + " " + bad);
    }
    return passed();
}

// Subnormal output costs the host time; subnormal input may pass through.
CheckOutcome outputSubnormal(const PluginClass& plugin)
{
    for (const HardRun& run : renderHardInput(plugin)) {
        // Skipped before its error is looked at, so a refusal under subnormal input is left to
        // output-finite to report.
        if (!run.normalInput) continue;
        if (!run.rendered.error.empty()) return failed(std::string("with ") + run.name + ": " + run.rendered.error);
        if (std::string bad = badOutput(run.rendered.output, SampleFault::subnormal); !bad.empty())
            return failed(std::string("with ") + run.name + " " + bad);
    }
    return passed();
}

// Stands in for an automation function where a run should leave the parameters as they are.
AutomationSchedule noAutomation(const std::vector<ParameterDescription>&) { return {}; }

// Why a fresh instance given silence makes sound (finite and not zero), by
// design then; empty when it stays silent.
std::string soundsWithoutInput(const PluginClass& plugin)
{
    // Half a second of zeros, 24000 samples, with no points, so what sounds comes from the plug-in
    // in the state it starts in.
    const Rendered r = renderFresh(plugin, std::vector<float>(static_cast<std::size_t>(kCheckRate / 2)), kCheckRate,
                                   noAutomation, constantBlocks(kCheckBlock));
    // A run that fails or gives NaN or infinity is no proof of a sound made by design. It returns
    // no excuse, and the caller's own failure stands.
    if (!r.error.empty() || !badOutput(r.output).empty()) return {};
    if (auto d = firstSound(r.output))
        return "a fresh instance given silence sounds (" + sampleText(*d, r.output) + "): it makes sound by design";
    return {};
}

CheckOutcome silenceAfterReset(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openPrepared(session, plugin); !why.empty()) return failed(why);
    // Asked before rendering: with nothing to excite an instrument, silence afterwards would be a
    // pass that proves nothing.
    if (std::string instrument = instrumentReason(plugin, session); !instrument.empty())
        return cannotTell(instrument + " hears no notes from this check, so nothing sounded before the reset");
    AutomationSchedule schedule = pointsForAll(automatable(describeParameters(session.controller())), awayFromDefault);
    // Fills delays, filters and tails with a second of noise, so that there is something for the
    // reset to clear. The output is dropped.
    renderMono(session, noise(static_cast<std::size_t>(kCheckRate)), kCheckBlock, &schedule);
    // Preparing the same session a second time is the reset under test; a new session would start
    // clean and hide what was left behind.
    if (!session.prepare(kCheckRate, 4096)) return failed("activating again: " + session.error());
    const Channels out = renderChannels(session, std::vector<float>(static_cast<std::size_t>(kCheckRate)), kCheckBlock);
    // There is no threshold: one sample other than zero in the second of silence is enough,
    // however quiet.
    if (auto d = firstSound(out)) {
        // The extra render is made only after a sound was found, so a plug-in that stays silent
        // does not pay for it.
        if (std::string by = soundsWithoutInput(plugin); !by.empty()) return cannotTell(by);
        return failed(sampleText(*d, out));
    }
    return passed();
}

// The two renders are compared as they go, up to this: a plug-in may delay
// by seconds whatever tail it reports.
constexpr double kMaxAutomationSeconds = 10.0;

// The same input through two prepared sessions side by side, the second with
// `schedule`, until their outputs differ (where) or the input ends (nothing).
std::optional<Difference> firstOutputDifference(PluginSession& plain, PluginSession& automated,
                                                AutomationSchedule& schedule, const std::vector<float>& input)
{
    // 16 * 256 = 4096 samples, a whole number of blocks, so cutting the input into chunks does not
    // change where blocks begin.
    constexpr std::size_t kChunk = 16 * kCheckBlock;
    // Both renderers live outside the loop, so each session hears one continuous signal and not a
    // series of starts.
    BlockRenderer first(plain, kCheckBlock);
    BlockRenderer second(automated, kCheckBlock, &schedule);
    // The plain session's channel counts serve for both, as the caller opens the two from the same
    // class.
    const auto outputs = static_cast<std::size_t>(std::max(plain.outputChannels(), 1));
    for (std::size_t at = 0; at < input.size(); at += kChunk) {
        // 480000 samples make 117 full chunks and a last one of 768, which is three blocks.
        const std::size_t n = std::min(kChunk, input.size() - at);
        std::vector<float> in(input.begin() + static_cast<std::ptrdiff_t>(at),
                              input.begin() + static_cast<std::ptrdiff_t>(at + n));
        const std::vector<float*> inputs(static_cast<std::size_t>(std::max(plain.inputChannels(), 0)), in.data());
        Channels a(outputs, std::vector<float>(n)), b = a;
        first.render(inputs, pointers(a), static_cast<std::int64_t>(n));
        second.render(inputs, pointers(b), static_cast<std::int64_t>(n));
        if (auto d = firstDifferenceIn(a, b)) {
            // The index counts from the chunk's start: sample 10 of the chunk at 8192 becomes
            // 8202. Returning here spares rendering the rest of the ten seconds.
            d->sample += at;
            return d;
        }
    }
    return std::nullopt;
}

// Why points that reach the processor may leave its output alone; empty
// when they must change it.
std::string unchangedOutputExcused(const PluginClass& plugin, const PluginSession& session)
{
    // The cheap question comes first; soundsWithoutInput has to open and render another instance.
    if (std::string instrument = instrumentReason(plugin, session); !instrument.empty())
        return instrument + " hears no notes from this check, and its output is the same with and without the points";
    return soundsWithoutInput(plugin);
}

CheckOutcome automationApplied(const PluginClass& plugin)
{
    const std::vector<float> input = noise(static_cast<std::size_t>(kMaxAutomationSeconds * kCheckRate), 11);
    struct Placement {
        const char* name;
        std::int64_t at;
    };
    // 37 lies inside the first block of 256, so a plug-in meets a point with an offset other than
    // 0. The first placement is judged by state and output, the second by state alone.
    for (const Placement& place : {Placement{"at the start of a block", 0}, Placement{"inside a block", 37}}) {
        const std::string where = std::string("points ") + place.name;
        PluginSession session;
        if (std::string why = openPrepared(session, plugin); !why.empty()) return failed(why);
        const std::vector<ParameterDescription> parameters = automatable(describeParameters(session.controller()));
        // With nothing to automate there is nothing to prove, so this counts as a pass.
        if (parameters.empty()) return passed();
        // Taken before any audio, so that a change in the bytes afterwards shows that the points
        // arrived.
        const auto before = session.saveState();
        AutomationSchedule schedule = pointsForAll(parameters, awayFromDefault, place.at);
        std::optional<Difference> heard;
        if (place.at == 0) {
            PluginSession plain;
            if (std::string why = openPrepared(plain, plugin); !why.empty()) return failed(why);
            // Just `session` gets the points; `plain` runs beside it as the measure of what the
            // output would have been.
            heard = firstOutputDifference(plain, session, schedule, input);
        } else {
            renderMono(session, noise(static_cast<std::size_t>(kCheckRate), 11), kCheckBlock, &schedule);
        }
        const auto after = session.saveState();
        if (!before || !after) return failed("getState refused");
        // Decided before the output is looked at, so an excuse for unchanged sound cannot cover up
        // points that did not arrive.
        if (*before == *after)
            return failed(where + " do not reach the processor: its state stays " + hexBytes(*after));
        // Goes on when the output changed, or when this placement was not compared by output at
        // all. What remains is the start placement with two equal renders.
        if (place.at != 0 || heard) continue;
        if (std::string excuse = unchangedOutputExcused(plugin, session); !excuse.empty()) return cannotTell(excuse);
        return failed(where + " leave the output as it is without them, on every channel for " +
                      std::to_string(static_cast<int>(kMaxAutomationSeconds)) + " s");
    }
    return passed();
}

}  // namespace

void addProcessingChecks(std::vector<Check>& checks)
{
    // This check and the next judge only whether processing is accepted and the output finite;
    // sameness of sound is left to the recommended block-size-consistency.
    checks.push_back({"sample-rates", kRequired,
                      "noise at 22050 to 192000 Hz with parameters at their ends gives finite output", sampleRates});
    checks.push_back({"block-sizes", kRequired,
                      "blocks of 1, 2, 64 and 4096 samples, empty blocks and varying sizes are processed, with finite "
                      "output",
                      blockSizes});
    checks.push_back({"block-size-consistency", kRecommended,
                      "two renders in blocks of 64 give the same output, and blocks of 1, 2 and 4096 samples, empty "
                      "blocks and varying sizes give that output too",
                      blockSizeConsistency});
    checks.push_back({"output-finite", kRequired,
                      "noise, silence, subnormal input and extreme automation give no NaN or infinity", outputFinite});
    // Recommended, since subnormal samples cost time but are still valid audio; NaN and infinity
    // in output-finite are required to be absent.
    checks.push_back({"output-subnormal", kRecommended,
                      "noise, silence and extreme automation (normal input) give no subnormal output",
                      outputSubnormal});
    checks.push_back({"silence-after-reset", kRecommended,
                      "after audio and a reset (deactivate, activate) silence in gives silence out on every channel "
                      "(unless a fresh instance sounds too, or an instrument)",
                      silenceAfterReset});
    checks.push_back({"automation", kRequired,
                      "parameter points at and after a block's start reach the processor and change the output on "
                      "some channel within 10 s (instruments, which hear no notes here, excepted)",
                      automationApplied});
}

}  // namespace qvhost
