// Shared steps of the checks: sessions opened and prepared with a reason on
// failure, signals checked sample by sample, automation at a block start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/automation_schedule.h"
#include "host/parameter_list.h"
#include "host/plugin_session.h"

namespace qvhost {

inline constexpr double kCheckRate = 48000.0;
inline constexpr std::int32_t kCheckBlock = 256;

// Opens a session and sets up the buses; an empty string, or the reason.
std::string openSession(PluginSession& session, Steinberg_IPluginFactory3* factory);
// Opens and prepares at `rate` with blocks up to `maxBlock`.
std::string openPrepared(PluginSession& session, Steinberg_IPluginFactory3* factory, double rate = kCheckRate,
                         std::int32_t maxBlock = 4096);

// "sample 12 is NaN" for the first sample that is not finite or is
// subnormal; empty when all are normal numbers or zero.
std::string firstBadSample(const std::vector<float>& signal);

// Index of the first sample whose bits differ, or nothing.
std::optional<std::size_t> firstDifference(const std::vector<float>& a, const std::vector<float>& b);

// Points at sample `at` setting every parameter to `value(parameter)`.
AutomationSchedule pointsForAll(const std::vector<ParameterDescription>& parameters,
                                const std::function<double(const ParameterDescription&)>& value, std::int64_t at = 0);

// A normalized value well away from the default, for every parameter.
double awayFromDefault(const ParameterDescription& parameter);

// "00 00 40 40"
std::string hexBytes(const std::vector<unsigned char>& bytes);

// The processor's state after points for every parameter at `value`.
std::optional<std::vector<unsigned char>> stateWith(Steinberg_IPluginFactory3* factory, double value, std::string& why);

}  // namespace qvhost
