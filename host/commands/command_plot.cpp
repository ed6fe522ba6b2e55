// qvhost plot: a 1 kHz tone through the plug-in, its measured pitch
// deviation and the delay that implies, drawn as SVG.
#include <algorithm>
#include <cstdio>

#include "host/session/block_renderer.h"
#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "host/text/message_text.h"
#include "host/formats/output_file.h"
#include "host/signals/pitch_track.h"
#include "host/signals/svg_plot.h"

namespace qvhost {

namespace {
// The tone generator and the pitch tracker must both use this value, or the deviation would be
// measured against the wrong pitch. The plot title spells the frequency out as text and has to be
// changed along with it.
constexpr double kToneHz = 1000.0;

// Reads each parameter back from the controller and joins title, value text and units, so the plot
// shows what the plug-in reports and not merely what was asked for. The unit and its leading space
// are dropped when a parameter has none.
std::string settingsText(const OpenPlugin& plugin)
{
    std::vector<std::string> shown;
    Steinberg_Vst_IEditController* c = plugin.session.controller();
    for (const ParameterDescription& p : plugin.parameters) {
        const double n = c->lpVtbl->getParamNormalized(c, p.id);
        shown.push_back(p.title + " " + valueText(c, p.id, n) + (p.units.empty() ? "" : " " + p.units));
    }
    return joined(shown);
}
}  // namespace

int runPlot(const PlotOptions& o, std::ostream& out, std::ostream& err)
{
    const char* cmd = "plot";
    if (o.output.empty()) return reportUsageError(err, cmd, "give the SVG file to write with -o FILE.svg");
    // The range test is negated as a whole so that a NaN, which fails both comparisons, is refused
    // too. 0.01 itself is outside the range, 600 inside.
    if (!(o.seconds > 0.01 && o.seconds <= 600)) return reportUsageError(err, cmd, "--seconds must lie in (0.01, 600]");
    if (o.rate < 8000 || o.rate > 384000) return reportUsageError(err, cmd, "--rate must lie between 8000 and 384000");
    if (o.block < 1 || o.block > (1 << 20)) return reportUsageError(err, cmd, "--block must lie between 1 and 1048576");

    OpenPlugin plugin;
    std::string error;
    std::shared_ptr<LoadedModule> module;
    PluginClass chosen;
    if (int code = openModuleAndClass(o.bundle, o.className, cmd, err, module, chosen); code != 0) return code;
    if (!openInstance(module, chosen, plugin, error)) return reportError(err, cmd, error);
    // The settings are checked against the opened plug-in's parameters before processing is
    // prepared, so a bad one stops the command before any audio is rendered.
    AutomationSchedule schedule;
    if (!scheduleSettings(o.settings, plugin, schedule, error)) return reportError(err, cmd, error);
    if (!plugin.session.prepare(o.rate, o.block)) return reportError(err, cmd, plugin.session.error());

    // The product is cut to whole samples: 2 seconds at 48000 Hz give 96000. The limits checked
    // above cap it at 600 * 384000 = 230400000 samples.
    const auto samples = static_cast<std::size_t>(o.seconds * o.rate);
    const std::vector<float> output =
        renderMono(plugin.session, sineTone(kToneHz, o.rate, samples), o.block, &schedule);
    const PitchTrack track = trackPitch(output, o.rate, kToneHz);
    // An empty error text is the tracker's sign of success; its points are used only after this
    // check.
    if (!track.error.empty()) return reportError(err, cmd, "cannot measure the pitch: " + track.error);

    Plot plot;
    plot.title = plugin.session.className() + ": pitch of a 1 kHz tone";
    std::string asked;
    for (const std::string& s : o.settings) asked += (asked.empty() ? "" : " ") + s;
    plot.subtitle = (asked.empty() ? "default settings" : asked) + " (the plug-in shows " + settingsText(plugin) +
                    "); " + std::to_string(o.rate) + " Hz, blocks of " + std::to_string(o.block);
    PlotPanel pitch{"Pitch deviation", "cents", "#1f5fbf", {}};
    PlotPanel delay{"Delay implied by it", "ms", "#c0392b", {}};
    // Both ends start at 0, so the reported range includes the nominal pitch: points between -4
    // and -1 cents give -4.0 to +0.0.
    double lo = 0, hi = 0;
    for (const PitchPoint& p : track.points) {
        pitch.points.emplace_back(p.time, p.cents);
        delay.points.emplace_back(p.time, p.delayMs);
        lo = std::min(lo, p.cents);
        hi = std::max(hi, p.cents);
    }
    // The panels are copied here, so the points have to be in them already.
    plot.panels = {pitch, delay};

    std::ostream& told = reachesDescriptor(o.output, 1) ? err : out;  // never into the plot's stream
    OutputFile file;
    const std::string svg = svgDocument(plot);
    // The document is complete in memory before the output is created, and the success message
    // below is printed only after the commit.
    if (!file.create(o.output) || !file.write(svg.data(), svg.size()) || !file.commit())
        return reportError(err, cmd, file.error());
    // The path is streamed separately rather than formatted into this buffer, so a long one is not
    // cut off. The plus in the format keeps the sign on upward swings as well, as in +12.3.
    char line[200];
    std::snprintf(line, sizeof line, "pitch swings from %+.1f to %+.1f cents; plot written to ", lo, hi);
    told << line << o.output << "\n";
    return 0;
}

}  // namespace qvhost
