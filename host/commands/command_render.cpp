// qvhost render: an audio file through the plug-in into an audio file of the
// type its name asks for; or many files into a folder, several at once.
#include <cstdio>

#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "host/session/interrupt.h"
#include "host/text/json_writer.h"
#include "host/commands/render_batch.h"
#include "host/commands/render_file.h"
#include "host/formats/output_file.h"

namespace qvhost {

namespace {

// Written only after a successful render, so the numbers are filled in. frames counts input and
// tail together, and seconds follows from it: 96000 frames at 48000 Hz give 2.0. The cast keeps
// the division from dropping the fraction.
void writeJsonSummary(const RenderOptions& o, const RenderSummary& s, std::ostream& out)
{
    JsonWriter json(out);
    json.beginObject()
        .value("result", "pass")
        .value("input", o.input)
        .value("output", o.output)
        .value("class", s.className)
        .value("format", s.format)
        .value("sampleRate", s.sampleRate)
        .value("inputChannels", s.fileChannels)
        .value("pluginInputChannels", s.pluginInputs)
        .value("outputChannels", s.outputChannels)
        .value("inputFrames", s.inputFrames)
        .value("tailFrames", s.tailFrames)
        .value("frames", s.frames)
        .value("seconds", static_cast<double>(s.frames) / s.sampleRate);
    if (!s.inputNote.empty()) json.value("note", s.inputNote);
    json.endObject();
}

}  // namespace

int runRender(const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    // Comes before the batch branch, so both kinds of render get these checks, and a bad value
    // ends with exit code 2 before the plug-in is loaded.
    if (std::string why = checkRenderOptions(o); !why.empty()) return reportUsageError(err, "render", why);
    catchInterrupts("render");
    if (!o.outputDir.empty()) return runRenderBatch(o, out, err);
    std::shared_ptr<LoadedModule> module;
    PluginClass chosen;
    if (int code = openModuleAndClass(o.bundle, o.className, "render", err, module, chosen); code != 0) return code;
    // Never into the stream the audio or the state goes to.
    const bool outputOnStdout =
        reachesDescriptor(o.output, 1) || (!o.stateOut.empty() && reachesDescriptor(o.stateOut, 1));
    // The JSON summary moves as well, so a caller that pipes the audio has to read it from err.
    std::ostream& told = outputOnStdout ? err : out;
    RenderSummary summary;
    if (std::string why = renderFile(o, module, chosen, summary, err); !why.empty())
        return reportError(err, "render", why);
    if (o.json) {
        writeJsonSummary(o, summary, told);
    } else if (!o.quiet) {
        // Only numbers go through the fixed buffer. The output path can be of any length and is
        // streamed below.
        char line[200];
        std::snprintf(line, sizeof line, "rendered %.2f s (%lld samples at %d Hz",
                      static_cast<double>(summary.frames) / summary.sampleRate, static_cast<long long>(summary.frames),
                      summary.sampleRate);
        told << line;
        // With 48000 input frames and a tail of 24000 at 48000 Hz the line reads "rendered 1.50 s
        // (72000 samples at 48000 Hz, 24000 of them past the input's end)", then the path and
        // format.
        if (summary.tailFrames > 0) told << ", " << summary.tailFrames << " of them past the input's end";
        told << ") to " << o.output << " (" << summary.format << ")\n";
    }
    return 0;
}

}  // namespace qvhost
