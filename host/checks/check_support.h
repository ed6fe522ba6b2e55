// Shared steps of the checks: sessions opened and prepared with a reason on
// failure, signals checked sample by sample, automation at a block start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/session/automation_schedule.h"
#include "host/session/parameter_list.h"
#include "host/session/plugin_session.h"
#include "host/text/result_text.h"  // hexBytes, for the checks' messages

namespace qvhost {

inline constexpr double kCheckRate = 48000.0;
inline constexpr std::int32_t kCheckBlock = 256;

// Opens a session and sets up the buses; an empty string, or the reason.
std::string openSession(PluginSession& session, const PluginClass& plugin);
// Opens and prepares at `rate` with blocks up to `maxBlock`.
std::string openPrepared(PluginSession& session, const PluginClass& plugin, double rate = kCheckRate,
                         std::int32_t maxBlock = 4096);

// "sample 12 is NaN" for the first sample that is not finite (or, asked
// for subnormals, "sample 12 is subnormal"); empty when there is none.
enum class SampleFault { nonFinite, subnormal };
std::string firstBadSample(const std::vector<float>& signal, SampleFault fault = SampleFault::nonFinite);

// Index of the first sample whose bits differ, or nothing.
std::optional<std::size_t> firstDifference(const std::vector<float>& a, const std::vector<float>& b);

// Every output channel of a render.
using Channels = std::vector<std::vector<float>>;
std::vector<float*> pointers(Channels& channels);

// "the output's sample 12 is NaN (bits ...)", or "output channel 1's ..."
// past the first channel; empty when every sample of every channel is fine.
std::string badOutput(const Channels& channels, SampleFault fault = SampleFault::nonFinite);

// The earliest sample whose bits differ between two renders, on any channel.
struct Difference {
    std::size_t channel = 0;
    std::size_t sample = 0;
};
std::optional<Difference> firstDifferenceIn(const Channels& a, const Channels& b);
// The earliest sample that is not zero (of either sign), on any channel.
std::optional<Difference> firstSound(const Channels& channels);
// "at sample 37", with " of channel 1" when there are several.
std::string differenceText(const Difference& d, const Channels& channels);
// "sample 37 is 0.250000", with " of channel 1" when there are several.
std::string sampleText(const Difference& d, const Channels& channels);

// One signal through a prepared session, fed to every input channel; every
// output channel comes back.
Channels renderChannels(PluginSession& session, const std::vector<float>& input, std::int32_t blockSize,
                        AutomationSchedule* schedule = nullptr);

// The parameters a host automates: automatable, not read-only and not the
// bypass (which would leave the output as the input).
std::vector<ParameterDescription> automatable(const std::vector<ParameterDescription>& parameters);

// The parameters a host may set: all but the read-only ones.
std::vector<ParameterDescription> settable(const std::vector<ParameterDescription>& parameters);

// The step of a normalized value by the VST 3 rule: min(steps, floor(v * (steps + 1))).
std::int64_t stepOf(std::int32_t stepCount, double normalized);

// True when two normalized values are the same setting: for a stepped
// parameter the same step by the VST 3 rule, or the same plain value through
// the controller's own mapping; else within `unstepped` (1e-6 where a value
// went through a saved state).
bool sameSetting(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter, double a, double b,
                 double unstepped = 1e-6);

// The parameters the controller maps to MIDI controllers (IMidiMapping),
// on any channel of the first event bus.
std::set<Steinberg_Vst_ParamID> midiMappedParameters(Steinberg_Vst_IEditController* controller);

// Why the class is an instrument, which hears no notes from the checks: a
// sub-category of "Instrument" (not "Fx|Instrument", an effect), or no audio
// input; empty for an effect.
std::string instrumentReason(const PluginClass& plugin, const PluginSession& session);

// Points at sample `at` setting every parameter to `value(parameter)`.
AutomationSchedule pointsForAll(const std::vector<ParameterDescription>& parameters,
                                const std::function<double(const ParameterDescription&)>& value, std::int64_t at = 0);

// A normalized value well away from the default, for every parameter.
double awayFromDefault(const ParameterDescription& parameter);

// The processor's state after points for every parameter at `value`.
std::optional<std::vector<unsigned char>> stateWith(const PluginClass& plugin, double value, std::string& why);

}  // namespace qvhost
