#include "host/checks/check_support.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "host/session/block_renderer.h"
#include "host/signals/test_signals.h"

namespace qvhost {

std::string openSession(PluginSession& session, const PluginClass& plugin)
{
    return session.open(plugin) ? std::string() : "cannot open the plug-in: " + session.error();
}

std::string openPrepared(PluginSession& session, const PluginClass& plugin, double rate, std::int32_t maxBlock)
{
    if (std::string why = openSession(session, plugin); !why.empty()) return why;
    return session.prepare(rate, maxBlock) ? std::string() : "cannot prepare the plug-in: " + session.error();
}

std::string firstBadSample(const std::vector<float>& signal, SampleFault fault)
{
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const float v = signal[i];
        const char* what = nullptr;
        if (fault == SampleFault::nonFinite)
            what = std::isnan(v) ? "NaN" : std::isinf(v) ? "infinite" : nullptr;
        else if (std::fpclassify(v) == FP_SUBNORMAL)
            what = "subnormal";
        if (what != nullptr) {
            char text[96];
            std::snprintf(text, sizeof text, "sample %zu is %s (bits %08X)", i, what, std::bit_cast<std::uint32_t>(v));
            return text;
        }
    }
    return {};
}

std::optional<std::size_t> firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) return i;
    if (a.size() != b.size()) return n;
    return std::nullopt;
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

bool sameSetting(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter, double a, double b,
                 double unstepped)
{
    if (parameter.stepCount <= 0) return std::fabs(a - b) <= unstepped;
    const double x = controller->lpVtbl->normalizedParamToPlain(controller, parameter.id, a);
    const double y = controller->lpVtbl->normalizedParamToPlain(controller, parameter.id, b);
    return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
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
    return parameter.defaultNormalized < 0.5 ? 0.75 : 0.25;
}

std::optional<std::vector<unsigned char>> stateWith(const PluginClass& plugin, double value, std::string& why)
{
    PluginSession session;
    if (why = openPrepared(session, plugin); !why.empty()) return std::nullopt;
    AutomationSchedule schedule = pointsForAll(settable(describeParameters(session.controller())),
                                               [&](const ParameterDescription&) { return value; });
    renderMono(session, noise(kCheckBlock), kCheckBlock, &schedule);
    auto state = session.saveState();
    if (!state) why = "getState refused";
    return state;
}

}  // namespace qvhost
