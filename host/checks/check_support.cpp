/*
 * Opens and prepares plug-in sessions, pushes signals and parameter points through them, and turns
 * what comes back into the wording of a verdict. A reason travels as a string, and an empty one
 * means success, so a caller can test it and hand it on unchanged. The sample scans stop at the
 * earliest fault; those that return a Difference leave its wording to the text helpers, which need
 * the same Channels to name the spot. The parameter helpers filter a controller's list, build
 * schedules from it and compare values step by step. Functions that open their own session leave
 * nothing behind in the caller's.
 */
#include "host/checks/check_support.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "host/session/block_renderer.h"
#include "host/signals/test_signals.h"

namespace qvhost {

std::string openSession(PluginSession& session, const PluginClass& plugin)
{
    return session.open(plugin) ? std::string() : "cannot open the plug-in: " + session.error();
}

std::string openPrepared(PluginSession& session, const PluginClass& plugin, double rate, std::int32_t maxBlock)
{
    // The reason from openSession is already worded, and returning here keeps prepare from running
    // on a session that did not open.
    if (std::string why = openSession(session, plugin); !why.empty()) return why;
    return session.prepare(rate, maxBlock) ? std::string() : "cannot prepare the plug-in: " + session.error();
}

std::string firstBadSample(const std::vector<float>& signal, SampleFault fault)
{
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const float v = signal[i];
        const char* what = nullptr;
        // Each fault is looked for alone: a scan for subnormals passes over NaN and infinity, so a
        // check that wants both has to scan twice.
        if (fault == SampleFault::nonFinite)
            what = std::isnan(v) ? "NaN" : std::isinf(v) ? "infinite" : nullptr;
        else if (std::fpclassify(v) == FP_SUBNORMAL)
            what = "subnormal";
        if (what != nullptr) {
            char text[96];
            // The bits tell apart values that share a word, such as the two infinities: 7F800000
            // is the positive one, FF800000 the negative.
            std::snprintf(text, sizeof text, "sample %zu is %s (bits %08X)", i, what, std::bit_cast<std::uint32_t>(v));
            return text;
        }
    }
    return {};
}

std::optional<std::size_t> firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing bits makes 0.0 and -0.0 differ, and lets two NaNs with the same bits count as
    // equal. When one signal is the start of the other, the shorter length is the answer: sizes 3
    // and 5 give 3.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return i;
    if (a.size() != b.size()) return n;
    return std::nullopt;
}

std::vector<float*> pointers(Channels& channels)
{
    // The pointers borrow the channels' storage, so they hold only until a channel is resized or
    // destroyed.
    std::vector<float*> out;
    for (auto& c : channels) out.push_back(c.data());
    return out;
}

std::string badOutput(const Channels& channels, SampleFault fault)
{
    for (std::size_t c = 0; c < channels.size(); ++c)
        if (std::string bad = firstBadSample(channels[c], fault); !bad.empty())
            return (c == 0 ? std::string("the output's ") : "output channel " + std::to_string(c) + "'s ") + bad;
    return {};
}

std::optional<Difference> firstDifferenceIn(const Channels& a, const Channels& b)
{
    std::optional<Difference> first;
    // The strict comparison leaves a tie with the lower channel. Channels that just one side has
    // are not compared.
    for (std::size_t c = 0; c < std::min(a.size(), b.size()); ++c)
        if (auto i = firstDifference(a[c], b[c]); i && (!first || *i < first->sample)) first = Difference{c, *i};
    return first;
}

std::optional<Difference> firstSound(const Channels& channels)
{
    std::optional<Difference> first;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const auto& samples = channels[c];
        // Negative zero compares equal to zero and counts as silence, while a NaN compares unequal
        // and counts as sound.
        const auto loud = std::find_if(samples.begin(), samples.end(), [](float v) { return v != 0.0f; });
        const auto i = static_cast<std::size_t>(loud - samples.begin());
        if (loud != samples.end() && (!first || i < first->sample)) first = Difference{c, i};
    }
    return first;
}

namespace {
std::string channelText(const Difference& d, const Channels& channels)
{
    return channels.size() > 1 ? " of channel " + std::to_string(d.channel) : "";
}
}  // namespace

std::string differenceText(const Difference& d, const Channels& channels)
{
    return "at sample " + std::to_string(d.sample) + channelText(d, channels);
}

std::string sampleText(const Difference& d, const Channels& channels)
{
    const std::vector<float>& channel = channels[d.channel];
    // A difference in length can point one past the shorter channel, so such an index reads as 0
    // instead of running off the end. The channel index itself must be valid.
    const float value = d.sample < channel.size() ? channel[d.sample] : 0.0f;
    return "sample " + std::to_string(d.sample) + channelText(d, channels) + " is " + std::to_string(value);
}

Channels renderChannels(PluginSession& session, const std::vector<float>& input, std::int32_t blockSize,
                        AutomationSchedule* schedule)
{
    // A plug-in without audio input gets an empty list here, while the output has at least one
    // channel, so callers can look at channel 0 without asking.
    Channels in(static_cast<std::size_t>(std::max(session.inputChannels(), 0)), input);
    Channels out(static_cast<std::size_t>(std::max(session.outputChannels(), 1)), std::vector<float>(input.size()));
    BlockRenderer renderer(session, blockSize, schedule);
    renderer.render(pointers(in), pointers(out), static_cast<std::int64_t>(input.size()));
    return out;
}

std::vector<ParameterDescription> automatable(const std::vector<ParameterDescription>& parameters)
{
    std::vector<ParameterDescription> out;
    for (const ParameterDescription& p : parameters)
        if ((p.flags & Steinberg_Vst_kCanAutomate) && !(p.flags & Steinberg_Vst_kIsReadOnly) &&
            !(p.flags & Steinberg_Vst_kIsBypass))
            out.push_back(p);
    return out;
}

std::vector<ParameterDescription> settable(const std::vector<ParameterDescription>& parameters)
{
    std::vector<ParameterDescription> out;
    for (const ParameterDescription& p : parameters)
        if (!(p.flags & Steinberg_Vst_kIsReadOnly)) out.push_back(p);
    return out;
}

std::int64_t stepOf(std::int32_t stepCount, double normalized)
{
    const double v = std::clamp(normalized, 0.0, 1.0);
    // With 3 steps, 0.5 gives floor(0.5 * 4) = 2, and 1.0 gives 4, which min brings back to 3.
    // Adding 1.0 moves the sum to double, so the largest step count does not overflow.
    return std::min<std::int64_t>(stepCount, static_cast<std::int64_t>(std::floor(v * (stepCount + 1.0))));
}

bool sameSetting(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter, double a, double b,
                 double unstepped)
{
    if (parameter.stepCount <= 0) return std::fabs(a - b) <= unstepped;
    // Controllers whose plain value is the normalized one (common base
    // classes do this for toggles) leave the step to the rule.
    if (stepOf(parameter.stepCount, a) == stepOf(parameter.stepCount, b)) return true;
    const double x = controller->lpVtbl->normalizedParamToPlain(controller, parameter.id, a);
    const double y = controller->lpVtbl->normalizedParamToPlain(controller, parameter.id, b);
    // The tolerance grows with the value but not below 1e-9: at a plain value of 20000 it is
    // 0.00002.
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

std::set<Steinberg_Vst_ParamID> midiMappedParameters(Steinberg_Vst_IEditController* controller)
{
    std::set<Steinberg_Vst_ParamID> mapped;
    void* found = nullptr;
    // A controller without this interface is no error; it gives an empty set.
    if (controller->lpVtbl->queryInterface(controller, Steinberg_Vst_IMidiMapping_iid.bytes, &found) !=
            Steinberg_kResultOk ||
        found == nullptr)
        return mapped;
    auto* mapping = static_cast<Steinberg_Vst_IMidiMapping*>(found);
    // The controller numbers: 0 to 127, then aftertouch (128) and pitch bend (129).
    constexpr Steinberg_Vst_CtrlNumber kControllerNumbers = 130;
    // That makes 16 * 130 = 2080 questions; the set folds together a parameter that answers on
    // several channels.
    for (Steinberg_int16 channel = 0; channel < 16; ++channel)
        for (Steinberg_Vst_CtrlNumber number = 0; number < kControllerNumbers; ++number) {
            Steinberg_Vst_ParamID id = 0;
            if (mapping->lpVtbl->getMidiControllerAssignment(mapping, 0, channel, number, &id) == Steinberg_kResultOk)
                mapped.insert(id);
        }
    // Gives back the reference that queryInterface added.
    mapping->lpVtbl->release(mapping);
    return mapped;
}

std::string instrumentReason(const PluginClass& plugin, const PluginSession& session)
{
    if (const auto info = classInfo2(plugin.factory, plugin.cid)) {
        // The field is a fixed array, so the search for the terminator is bounded by its end.
        const char* end = std::find(std::begin(info->subCategories), std::end(info->subCategories), '\0');
        const std::string categories(info->subCategories, end);
        bool instrument = false, effect = false;
        // Whole words are compared, not substrings. "Fx|Instrument" gives "Fx" from 0 to 2, then
        // "Instrument" from 3 to 13; the next start, 14, lies past the size and ends the loop.
        for (std::size_t at = 0; at <= categories.size();) {
            const std::size_t bar = std::min(categories.find('|', at), categories.size());
            const std::string word = categories.substr(at, bar - at);
            instrument = instrument || word == "Instrument";
            effect = effect || word == "Fx";
            at = bar + 1;
        }
        if (instrument && !effect) return "an instrument (sub-categories \"" + categories + "\")";
    }
    // Reached also when the class information is missing or names an effect, so the bus count has
    // the last word.
    if (session.inputChannels() <= 0) return "a plug-in without audio input";
    return {};
}

AutomationSchedule pointsForAll(const std::vector<ParameterDescription>& parameters,
                                const std::function<double(const ParameterDescription&)>& value, std::int64_t at)
{
    AutomationSchedule schedule;
    for (const ParameterDescription& p : parameters) schedule.add({at, p.id, value(p)});
    return schedule;
}

double awayFromDefault(const ParameterDescription& parameter)
{
    // The result is at least 0.25 from a default within 0 to 1. It also flips a toggle: default 0
    // goes to 0.75, which is step 1, and default 1 goes to 0.25, which is step 0.
    return parameter.defaultNormalized < 0.5 ? 0.75 : 0.25;
}

std::optional<std::vector<unsigned char>> stateWith(const PluginClass& plugin, double value, std::string& why)
{
    PluginSession session;
    if (why = openPrepared(session, plugin); !why.empty()) return std::nullopt;
    // The bypass is among the settable parameters, so it is set here too, unlike in the checks
    // that use automatable.
    AutomationSchedule schedule = pointsForAll(settable(describeParameters(session.controller())),
                                               [&](const ParameterDescription&) { return value; });
    // The points travel with processed audio, so one block has to be rendered before the state is
    // saved; its output is dropped.
    renderMono(session, noise(kCheckBlock), kCheckBlock, &schedule);
    auto state = session.saveState();
    if (!state) why = "getState refused";
    return state;
}

}  // namespace qvhost
