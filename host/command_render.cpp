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

// Upper limit for --block, 1048576 frames. A chunk in renderAll holds at least one block, so this
// also bounds its buffers.
constexpr int kMaxBlock = 1 << 20;

// Everything one render holds, in the order it is set up; members go in
// reverse, so the writer closes before its output file.
struct RenderJob {
    AudioReader reader;
    AutomationText automation;
    // Read before the plug-in is loaded and handed to the session in openMatchingPlugin.
    std::string stateBytes;
    OpenPlugin plugin;
    AutomationSchedule schedule;
    // Declared before the writer that writes into it, so it outlives the writer.
    OutputFile audioOut;
    AudioWriter writer;
    // Set only when the whole input went through; reportRendered reads it.
    std::int64_t rendered = 0;
    OutputFile stateOut;
};

// Files that must not be the same, named for the message.
std::string clash(const RenderOptions& o)
{
    // Tests every pair in which at least one file is written; two files that are only read may be
    // the same. Options left empty name no file and are skipped. The first clash found is
    // returned, and an empty text means there is none.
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

std::string checkOptions(const RenderOptions& o)
{
    // This must run before renderAll, which divides by the block size.
    if (o.block < 1 || o.block > kMaxBlock)
        return "--block " + std::to_string(o.block) + " must lie between 1 and " + std::to_string(kMaxBlock);
    return clash(o);
}

// The input audio, the automation file and the --state-in bytes.
std::string readInputs(const RenderOptions& o, RenderJob& job)
{
    // Only opens the audio; its frames are read chunk by chunk in renderAll. Unreadable inputs are
    // thus reported before the plug-in is loaded.
    if (!job.reader.open(o.input)) return job.reader.error();
    if (!o.automation.empty()) {
        // The result carries its own error text. The parameters it names can be matched only
        // later, in scheduleParameters, once the plug-in is open.
        job.automation = readAutomationFile(o.automation);
        if (!job.automation.error.empty()) return job.automation.error;
    }
    std::string error;
    if (!o.stateIn.empty() && !readWholeFile(o.stateIn, job.stateBytes, error)) return error;
    return {};
}

std::string channelWord(int n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

// The file's channels against the plug-in's input, with --channel.
std::string matchChannels(const RenderOptions& o, int fileChannels, int pluginChannels)
{
    // With a stereo file and a mono plug-in, --channel 2 passes and --channel 3 is refused with
    // "(1 to 2)". Negative numbers differ from 0 and so reach the range test too.
    if (o.channel != 0) {
        if (pluginChannels != 1)
            return "--channel picks one channel, but the plug-in takes " + channelWord(pluginChannels);
        if (o.channel < 1 || o.channel > fileChannels)
            return "--channel " + std::to_string(o.channel) + ": " + o.input + " has " + channelWord(fileChannels) +
                   " (1 to " + std::to_string(fileChannels) + ")";
        return {};
    }
    // Without --channel the counts must be equal. deinterleave relies on this, as it then reads
    // file channel c for each plug-in channel c.
    if (fileChannels == pluginChannels) return {};
    std::string why =
        o.input + " has " + channelWord(fileChannels) + " but the plug-in takes " + channelWord(pluginChannels);
    // The hint appears only where --channel could help, that is for a plug-in with one input
    // channel.
    if (pluginChannels == 1) why += "; pick one with --channel N (1 to " + std::to_string(fileChannels) + ")";
    return why;
}

std::string openMatchingPlugin(const RenderOptions& o, RenderJob& job)
{
    std::string error;
    if (!openPlugin(o.bundle, job.plugin, error)) return error;
    // The channel counts can be compared only now, since the plug-in's side is known once its
    // session is open.
    if (std::string why = matchChannels(o, job.reader.channels(), job.plugin.session.inputChannels()); !why.empty())
        return why;
    PluginSession& session = job.plugin.session;
    // The state is loaded before scheduleParameters runs, so --set values and automation are
    // applied on top of it.
    if (!o.stateIn.empty() &&
        !session.loadState(std::vector<unsigned char>(job.stateBytes.begin(), job.stateBytes.end())))
        return "--state-in " + o.stateIn + ": " + session.error();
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
    // Points at or past the last frame cannot take effect: with 48000 frames the last usable
    // position is 47999. This is only a note on err, the render goes on, and --quiet silences it.
    if (const std::size_t late = job.schedule.countFrom(job.reader.frames()); late > 0 && !o.quiet)
        err << "qvhost render: note: " << late << " automation point" << (late == 1 ? " lies" : "s lie")
            << " at or after the end of the input and " << (late == 1 ? "is" : "are") << " not used\n";
    return {};
}

std::string prepareOutput(const RenderOptions& o, RenderJob& job)
{
    PluginSession& session = job.plugin.session;
    // The plug-in is prepared before the output is created, so one that refuses the rate or block
    // size leaves no output file behind. The writer comes last because it needs both the file and
    // the channel count.
    if (!session.prepare(job.reader.sampleRate(), o.block, Steinberg_Vst_kOffline)) return session.error();
    if (!job.audioOut.create(o.output)) return job.audioOut.error();
    if (!job.writer.open(job.audioOut, session.outputChannels(), job.reader.sampleRate())) return job.writer.error();
    return {};
}

// Per-channel buffers for one chunk of interleaved frames.
struct ChunkBuffers {
    // Holds all channels of the file, even when --channel uses just one of them.
    std::vector<float> interleavedIn;
    std::vector<float> interleavedOut;
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    // These point into the vectors of in and out, so those must keep their size, and a copy of
    // this struct would still point into the original.
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;

    ChunkBuffers(std::size_t frames, std::size_t fileChannels, std::size_t inChannels, std::size_t outChannels)
        : interleavedIn(frames * fileChannels),
          interleavedOut(frames * outChannels),
          in(inChannels, std::vector<float>(frames)),
          out(outChannels, std::vector<float>(frames))
    {
        // Taken in the body, after the channel vectors have reached their final size.
        for (auto& c : in) inPointers.push_back(c.data());
        for (auto& c : out) outPointers.push_back(c.data());
    }

    // Input channel c from file channel `from`, or from c itself when `from` is negative.
    void deinterleave(std::size_t count, std::size_t stride, int from)
    {
        // Frame i of file channel s sits at i * stride + s: with two file channels, frame 3 of the
        // second is at index 7. Only count frames are copied, because the last chunk may be
        // shorter than the buffers.
        for (std::size_t c = 0; c < in.size(); ++c) {
            const std::size_t source = from >= 0 ? static_cast<std::size_t>(from) : c;
            for (std::size_t i = 0; i < count; ++i) in[c][i] = interleavedIn[i * stride + source];
        }
    }

    void interleave(std::size_t count)
    {
        // The reverse step, with the plug-in's output channel count as the stride. Samples past
        // count keep old values and must not be written.
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = 0; i < count; ++i) interleavedOut[i * out.size() + c] = out[c][i];
    }
};

// The whole input through the plug-in into the writer, chunk by chunk.
std::string renderAll(const RenderOptions& o, RenderJob& job)
{
    PluginSession& session = job.plugin.session;
    const int fileChannels = job.reader.channels();
    // Whole blocks per chunk, so blocks start at multiples of the block size.
    const std::int64_t chunk = static_cast<std::int64_t>(o.block) * std::max(1, 65536 / o.block);
    ChunkBuffers buffers(static_cast<std::size_t>(chunk), static_cast<std::size_t>(fileChannels),
                         static_cast<std::size_t>(session.inputChannels()),
                         static_cast<std::size_t>(session.outputChannels()));

    // Called before the first chunk, so that the loop can poll interrupted() and leave in an
    // orderly way.
    catchInterrupts();
    // One renderer serves all chunks, because its position has to run on from one to the next. It
    // takes the schedule by pointer, so job must outlive it.
    BlockRenderer renderer(session, o.block, &job.schedule);
    ProgressBar progress(job.reader.frames(), job.reader.sampleRate());
    for (;;) {
        const std::int64_t n = job.reader.read(buffers.interleavedIn.data(), chunk);
        if (n < 0) return job.reader.error();
        if (n == 0) break;
        const auto count = static_cast<std::size_t>(n);
        // Options count channels from 1 and the buffers from 0. The default 0 becomes -1, which
        // selects the matching channel for each input.
        buffers.deinterleave(count, static_cast<std::size_t>(fileChannels), o.channel - 1);
        renderer.render(buffers.inPointers, buffers.outPointers, n);
        buffers.interleave(count);
        if (!job.writer.write(buffers.interleavedOut.data(), n)) return job.writer.error();
        progress.update(renderer.position());
        // Looked at once per chunk, after its write. The returned text makes runRender skip
        // commitOutputs, so the audio file is not moved into place.
        if (interrupted()) {
            progress.finish();
            return "interrupted; no output written";
        }
    }
    progress.finish();
    job.rendered = renderer.position();
    // Closed explicitly, so that a failure is reported and the file is complete before
    // commitOutputs commits it.
    if (!job.writer.close()) return job.writer.error();
    return {};
}

// The state file, then both files moved into place.
std::string commitOutputs(const RenderOptions& o, RenderJob& job)
{
    if (!o.stateOut.empty()) {
        // Taken after the render, so it is the state the plug-in ended in, not the one it started
        // with.
        const auto state = job.plugin.session.saveState();
        if (!state) return "the plug-in gives no state for --state-out";
        if (!job.stateOut.create(o.stateOut) || !job.stateOut.write(state->data(), state->size()))
            return job.stateOut.error();
    }
    // By now both files are fully written. A state that cannot be saved therefore also keeps the
    // audio from being committed.
    if (!job.audioOut.commit()) return job.audioOut.error();
    if (!o.stateOut.empty() && !job.stateOut.commit()) return job.stateOut.error();
    return {};
}

void reportRendered(const RenderOptions& o, const RenderJob& job, std::ostream& out)
{
    if (o.quiet) return;
    // Holds only the numbers; the path is streamed separately, so its length cannot cut the line
    // short. For example, 96000 samples at 48000 Hz read "2.00 s".
    char line[160];
    std::snprintf(line, sizeof line, "rendered %.2f s (%lld samples at %d Hz) to ",
                  static_cast<double>(job.rendered) / job.reader.sampleRate(), static_cast<long long>(job.rendered),
                  job.reader.sampleRate());
    out << line << o.output << "\n";
}

}  // namespace

int runRender(const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    // An empty why means success so far, so each step runs only if all earlier ones succeeded, and
    // the first message is the one reported. The order matters, as every step uses what the
    // earlier ones put into job.
    RenderJob job;
    std::string why = checkOptions(o);
    if (why.empty()) why = readInputs(o, job);
    if (why.empty()) why = openMatchingPlugin(o, job);
    if (why.empty()) why = scheduleParameters(o, job, err);
    if (why.empty()) why = prepareOutput(o, job);
    if (why.empty()) why = renderAll(o, job);
    if (why.empty()) why = commitOutputs(o, job);
    if (!why.empty()) return reportError(err, "render", why);
    reportRendered(o, job, out);
    return 0;
}

}  // namespace qvhost
