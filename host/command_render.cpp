// qvhost render: an audio file through the plug-in into a 32-bit float WAV.
#include <algorithm>
#include <cstdio>

#include "host/audio_file.h"
#include "host/automation_file.h"
#include "host/block_renderer.h"
#include "host/command_support.h"
#include "host/commands.h"
#include "host/interrupt.h"
#include "host/progress_bar.h"

namespace qvhost {

namespace {

constexpr int kMaxBlock = 1 << 20;

// Files that must not be the same, named for the message.
std::string clash(const RenderOptions& o)
{
    if (sameFile(o.input, o.output)) return "output " + o.output + " is the input file; choose another output";
    if (!o.stateOut.empty()) {
        if (sameFile(o.stateOut, o.input)) return "--state-out " + o.stateOut + " is the input file";
        if (sameFile(o.stateOut, o.output)) return "--state-out " + o.stateOut + " is also the audio output";
        if (!o.automation.empty() && sameFile(o.stateOut, o.automation))
            return "--state-out " + o.stateOut + " is the automation file";
        if (!o.stateIn.empty() && sameFile(o.stateOut, o.stateIn))
            return "--state-out " + o.stateOut + " is the --state-in file";
    }
    if (!o.automation.empty() && sameFile(o.output, o.automation))
        return "output " + o.output + " is the automation file";
    if (!o.stateIn.empty() && sameFile(o.output, o.stateIn)) return "output " + o.output + " is the --state-in file";
    return {};
}

std::string channelWord(int n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

}  // namespace

int runRender(const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    const char* cmd = "render";
    if (o.block < 1 || o.block > kMaxBlock)
        return reportError(
            err, cmd, "--block " + std::to_string(o.block) + " must lie between 1 and " + std::to_string(kMaxBlock));
    if (std::string why = clash(o); !why.empty()) return reportError(err, cmd, why);

    AudioReader reader;
    if (!reader.open(o.input)) return reportError(err, cmd, reader.error());
    AutomationText automation;
    if (!o.automation.empty()) {
        automation = readAutomationFile(o.automation);
        if (!automation.error.empty()) return reportError(err, cmd, automation.error);
    }
    std::string stateBytes;
    std::string error;
    if (!o.stateIn.empty() && !readWholeFile(o.stateIn, stateBytes, error)) return reportError(err, cmd, error);

    OpenPlugin plugin;
    if (!openPlugin(o.bundle, plugin, error)) return reportError(err, cmd, error);
    PluginSession& session = plugin.session;

    const int fileChannels = reader.channels();
    const int pluginChannels = session.inputChannels();
    if (o.channel != 0) {
        if (pluginChannels != 1)
            return reportError(err, cmd,
                               "--channel picks one channel, but the plug-in takes " + channelWord(pluginChannels));
        if (o.channel < 1 || o.channel > fileChannels)
            return reportError(err, cmd,
                               "--channel " + std::to_string(o.channel) + ": " + o.input + " has " +
                                   channelWord(fileChannels) + " (1 to " + std::to_string(fileChannels) + ")");
    } else if (fileChannels != pluginChannels) {
        std::string why =
            o.input + " has " + channelWord(fileChannels) + " but the plug-in takes " + channelWord(pluginChannels);
        if (pluginChannels == 1) why += "; pick one with --channel N (1 to " + std::to_string(fileChannels) + ")";
        return reportError(err, cmd, why);
    }

    if (!o.stateIn.empty() && !session.loadState(std::vector<unsigned char>(stateBytes.begin(), stateBytes.end())))
        return reportError(err, cmd, "--state-in " + o.stateIn + ": " + session.error());

    // --set values first, so an automation point at 0 wins over them.
    AutomationSchedule schedule;
    if (!scheduleSettings(o.settings, plugin, schedule, error)) return reportError(err, cmd, error);
    if (std::string why = scheduleAutomation(automation, o.automation, plugin.parameters, session.controller(),
                                             reader.sampleRate(), schedule);
        !why.empty())
        return reportError(err, cmd, why);
    if (const std::size_t late = schedule.countFrom(reader.frames()); late > 0 && !o.quiet)
        err << "qvhost render: note: " << late << " automation point" << (late == 1 ? " lies" : "s lie")
            << " at or after the end of the input and " << (late == 1 ? "is" : "are") << " not used\n";

    if (!session.prepare(reader.sampleRate(), o.block, Steinberg_Vst_kOffline))
        return reportError(err, cmd, session.error());

    OutputFile audioOut;
    if (!audioOut.create(o.output)) return reportError(err, cmd, audioOut.error());
    const int outChannels = session.outputChannels();
    AudioWriter writer;
    if (!writer.open(audioOut, outChannels, reader.sampleRate())) return reportError(err, cmd, writer.error());

    // Whole blocks per chunk, so blocks start at multiples of the block size.
    const std::int64_t chunk = static_cast<std::int64_t>(o.block) * std::max(1, 65536 / o.block);

    catchInterrupts();
    BlockRenderer renderer(session, o.block, &schedule);
    InterleavedRenderer chunks(renderer, static_cast<std::size_t>(chunk), fileChannels, o.channel - 1, pluginChannels,
                               outChannels);
    // Each chunk is written (and its writeback started) while the next renders.
    ChunkWriter background(static_cast<std::size_t>(chunk * outChannels), [&](const float* data, std::int64_t n) {
        if (!writer.write(data, n)) return false;
        audioOut.startWriteback();
        return true;
    });
    ProgressBar progress(reader.frames(), reader.sampleRate());
    for (;;) {
        const std::int64_t n = reader.read(chunks.input(), chunk);
        if (n < 0) return reportError(err, cmd, reader.error());
        if (n == 0) break;
        chunks.render(n, background.buffer());
        if (!background.submit(n)) return reportError(err, cmd, writer.error());
        progress.update(renderer.position());
        if (interrupted()) {
            progress.finish();
            return reportError(err, cmd, "interrupted; no output written");
        }
    }
    progress.finish();
    if (!background.finish()) return reportError(err, cmd, writer.error());
    if (!writer.close()) return reportError(err, cmd, writer.error());

    OutputFile stateOut;
    if (!o.stateOut.empty()) {
        const auto state = session.saveState();
        if (!state) return reportError(err, cmd, "the plug-in gives no state for --state-out");
        if (!stateOut.create(o.stateOut) || !stateOut.write(state->data(), state->size()))
            return reportError(err, cmd, stateOut.error());
    }
    if (!audioOut.commit()) return reportError(err, cmd, audioOut.error());
    if (!o.stateOut.empty() && !stateOut.commit()) return reportError(err, cmd, stateOut.error());
    if (!o.quiet) {
        char line[160];
        std::snprintf(line, sizeof line, "rendered %.2f s (%lld samples at %d Hz) to ",
                      static_cast<double>(renderer.position()) / reader.sampleRate(),
                      static_cast<long long>(renderer.position()), reader.sampleRate());
        out << line << o.output << "\n";
    }
    return 0;
}

}  // namespace qvhost
