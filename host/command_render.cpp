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
// A plug-in's saved state is bytes or kilobytes; anything larger is no state file.
constexpr std::size_t kMaxStateBytes = 1 << 20;
// Samples of all the file's channels read at once, whatever the block size.
constexpr std::int64_t kReadSamples = 1 << 16;

// Everything one render holds, in the order it is set up; members go in
// reverse, so the writer closes before its output file.
struct RenderJob {
    AudioReader reader;
    AutomationText automation;
    std::string stateBytes;
    OpenPlugin plugin;
    AutomationSchedule schedule;
    OutputFile audioOut;
    AudioWriter writer;
    std::int64_t rendered = 0;
    OutputFile stateOut;
};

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

// The input audio, the automation file and the --state-in bytes.
std::string readInputs(const RenderOptions& o, RenderJob& job)
{
    if (!job.reader.open(o.input)) return job.reader.error();
    if (!o.automation.empty()) {
        job.automation = readAutomationFile(o.automation);
        if (!job.automation.error.empty()) return job.automation.error;
    }
    std::string error;
    if (!o.stateIn.empty() && !readSmallFile(o.stateIn, kMaxStateBytes, "a state file", job.stateBytes, error))
        return "--state-in " + error;
    return {};
}

std::string channelWord(int n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

// The file's channels against the plug-in's input, with --channel.
std::string matchChannels(const RenderOptions& o, int fileChannels, int pluginChannels)
{
    if (o.channel != 0) {
        if (pluginChannels != 1)
            return "--channel picks one channel, but the plug-in takes " + channelWord(pluginChannels);
        if (o.channel < 1 || o.channel > fileChannels)
            return "--channel " + std::to_string(o.channel) + ": " + o.input + " has " + channelWord(fileChannels) +
                   " (1 to " + std::to_string(fileChannels) + ")";
        return {};
    }
    if (fileChannels == pluginChannels) return {};
    std::string why =
        o.input + " has " + channelWord(fileChannels) + " but the plug-in takes " + channelWord(pluginChannels);
    if (pluginChannels == 1) why += "; pick one with --channel N (1 to " + std::to_string(fileChannels) + ")";
    return why;
}

std::string openMatchingPlugin(const RenderOptions& o, RenderJob& job)
{
    std::string error;
    if (!openPlugin(o.bundle, job.plugin, error)) return error;
    if (std::string why = matchChannels(o, job.reader.channels(), job.plugin.session.inputChannels()); !why.empty())
        return why;
    PluginSession& session = job.plugin.session;
    if (o.stateIn.empty()) return {};
    // The plug-in's own state tells what a state file for it holds.
    const auto own = session.saveState();
    if (!session.loadState(std::vector<unsigned char>(job.stateBytes.begin(), job.stateBytes.end()))) {
        std::string why = "--state-in " + o.stateIn + ": " + session.error() + "; the file holds " +
                          std::to_string(job.stateBytes.size()) + " bytes";
        if (own) why += ", a state saved by this plug-in " + std::to_string(own->size());
        return why;
    }
    return {};
}

// --set values first, so an automation point at 0 wins over them.
std::string scheduleParameters(const RenderOptions& o, RenderJob& job, std::ostream& err)
{
    std::string error;
    if (!scheduleSettings(o.settings, job.plugin, job.schedule, error)) return error;
    if (std::string why = scheduleAutomation(job.automation, o.automation, job.plugin.parameters,
                                             job.plugin.session.controller(), job.reader.sampleRate(), job.schedule);
        !why.empty())
        return why;
    if (const std::size_t late = job.schedule.countFrom(job.reader.frames()); late > 0 && !o.quiet)
        reportNote(err, "render",
                   std::to_string(late) + " automation point" + (late == 1 ? " lies" : "s lie") +
                       " at or after the end of the input and " + (late == 1 ? "is" : "are") + " not used");
    return {};
}

std::string prepareOutput(const RenderOptions& o, RenderJob& job)
{
    PluginSession& session = job.plugin.session;
    if (!session.prepare(job.reader.sampleRate(), o.block, Steinberg_Vst_kOffline)) return session.error();
    if (!job.audioOut.create(o.output)) return job.audioOut.error();
    // Both outputs exist before the render, so neither can fail after hours of it.
    if (!o.stateOut.empty() && !job.stateOut.create(o.stateOut, "--state-out")) return job.stateOut.error();
    if (!job.writer.open(job.audioOut, session.outputChannels(), job.reader.sampleRate(), job.reader.frames()))
        return job.writer.error();
    return {};
}

// Per-channel buffers for one chunk, grown only as far as the file fills
// them, and a bounded buffer for the interleaved frames of one read.
struct ChunkBuffers {
    std::vector<float> interleavedIn;
    std::vector<float> interleavedOut;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;

    ChunkBuffers(std::size_t inChannels, std::size_t outChannels)
        : in(inChannels), out(outChannels), inPointers(inChannels), outPointers(outChannels)
    {
    }

    void grow(std::size_t frames)
    {
        if (!in.empty() && in[0].size() >= frames) return;
        for (std::size_t c = 0; c < in.size(); ++c) in[c].resize(frames), inPointers[c] = in[c].data();
        for (std::size_t c = 0; c < out.size(); ++c) out[c].resize(frames), outPointers[c] = out[c].data();
    }

    // `count` frames of interleavedIn to input channel c at `at`, from file
    // channel `from`, or from c itself when `from` is negative.
    void deinterleave(std::size_t at, std::size_t count, std::size_t stride, int from)
    {
        for (std::size_t c = 0; c < in.size(); ++c) {
            const std::size_t source = from >= 0 ? static_cast<std::size_t>(from) : c;
            for (std::size_t i = 0; i < count; ++i) in[c][at + i] = interleavedIn[i * stride + source];
        }
    }

    void interleave(std::size_t count)
    {
        interleavedOut.resize(std::max(interleavedOut.size(), count * out.size()));
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = 0; i < count; ++i) interleavedOut[i * out.size() + c] = out[c][i];
    }
};

// Up to `chunk` frames into the input channels, read a bounded number of
// samples at a time; the count, 0 at the end, -1 on a read error.
std::int64_t readChunk(AudioReader& reader, ChunkBuffers& buffers, std::int64_t chunk, int from)
{
    const auto stride = static_cast<std::size_t>(reader.channels());
    const std::int64_t piece = std::max<std::int64_t>(1, kReadSamples / reader.channels());
    std::int64_t filled = 0;
    while (filled < chunk) {
        const std::int64_t want = std::min(piece, chunk - filled);
        buffers.interleavedIn.resize(std::max(buffers.interleavedIn.size(), static_cast<std::size_t>(want) * stride));
        const std::int64_t n = reader.read(buffers.interleavedIn.data(), want);
        if (n < 0) return -1;
        if (n == 0) break;
        buffers.grow(static_cast<std::size_t>(filled + n));
        buffers.deinterleave(static_cast<std::size_t>(filled), static_cast<std::size_t>(n), stride, from);
        filled += n;
    }
    return filled;
}

std::string stopMessage() { return "stopped by " + interruptName() + "; no output written"; }

// The whole input through the plug-in into the writer, chunk by chunk.
std::string renderAll(const RenderOptions& o, RenderJob& job)
{
    PluginSession& session = job.plugin.session;
    // Whole blocks per chunk, so blocks start at multiples of the block size.
    const std::int64_t chunk = static_cast<std::int64_t>(o.block) * std::max(1, 65536 / o.block);
    ChunkBuffers buffers(static_cast<std::size_t>(session.inputChannels()),
                         static_cast<std::size_t>(session.outputChannels()));

    BlockRenderer renderer(session, o.block, &job.schedule);
    ProgressBar progress(job.reader.frames(), job.reader.sampleRate());
    for (;;) {
        const std::int64_t n = readChunk(job.reader, buffers, chunk, o.channel - 1);
        if (n < 0) return job.reader.error();
        if (n == 0) break;
        const auto count = static_cast<std::size_t>(n);
        renderer.render(buffers.inPointers, buffers.outPointers, n);
        buffers.interleave(count);
        if (!job.writer.write(buffers.interleavedOut.data(), n)) return job.writer.error();
        progress.update(renderer.position());
        if (interrupted()) {
            progress.finish();
            return stopMessage();
        }
    }
    progress.finish();
    job.rendered = renderer.position();
    if (!job.writer.close()) return job.writer.error();
    return {};
}

// The state file, then both files finished, and only then moved into place:
// a failure up to the renames leaves every older output as it was.
std::string commitOutputs(const RenderOptions& o, RenderJob& job)
{
    if (!o.stateOut.empty()) {
        const auto state = job.plugin.session.saveState();
        if (!state) return "the plug-in gives no state for --state-out";
        if (!job.stateOut.write(state->data(), state->size()) || !job.stateOut.finish()) return job.stateOut.error();
    }
    if (!job.audioOut.finish()) return job.audioOut.error();
    if (interrupted()) return stopMessage();
    if (!job.audioOut.commit()) return job.audioOut.error();
    if (!o.stateOut.empty() && !job.stateOut.commit()) return job.stateOut.error();
    return {};
}

// What the input's header promised and the file did not hold.
void noteShortInput(const RenderOptions& o, const RenderJob& job, std::ostream& err)
{
    if (o.quiet) return;
    if (job.rendered != job.reader.frames())
        reportNote(err, "render",
                   o.input + ": its header gives " + std::to_string(job.reader.frames()) +
                       " frames, but the file holds " + std::to_string(job.rendered) + "; rendered those");
    else if (job.reader.headerMismatch())
        reportNote(err, "render",
                   o.input +
                       ": its header gives sizes the file does not hold (cut short, or a wrong header); "
                       "rendered the " +
                       std::to_string(job.rendered) + " frames it holds");
}

void reportRendered(const RenderOptions& o, const RenderJob& job, std::ostream& out)
{
    if (o.quiet) return;
    char line[160];
    std::snprintf(line, sizeof line, "rendered %.2f s (%lld samples at %d Hz) to ",
                  static_cast<double>(job.rendered) / job.reader.sampleRate(), static_cast<long long>(job.rendered),
                  job.reader.sampleRate());
    out << line << o.output << "\n";
}

}  // namespace

int runRender(const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    if (o.block < 1 || o.block > kMaxBlock)
        return reportUsageError(
            err, "render",
            "--block " + std::to_string(o.block) + ": expected a whole number from 1 to " + std::to_string(kMaxBlock));
    catchInterrupts();
    RenderJob job;
    std::string why = clash(o);
    if (why.empty()) why = readInputs(o, job);
    if (why.empty()) why = openMatchingPlugin(o, job);
    if (why.empty()) why = scheduleParameters(o, job, err);
    if (why.empty()) why = prepareOutput(o, job);
    if (why.empty()) why = renderAll(o, job);
    if (why.empty()) why = commitOutputs(o, job);
    if (!why.empty()) return reportError(err, "render", why);
    noteShortInput(o, job, err);
    reportRendered(o, job, out);
    return 0;
}

}  // namespace qvhost
