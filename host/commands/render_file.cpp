#include "host/commands/render_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/formats/audio_file.h"
#include "host/formats/audio_format.h"
#include "host/formats/automation_file.h"
#include "host/session/block_renderer.h"
#include "host/commands/command_support.h"
#include "host/session/interrupt.h"
#include "host/commands/preset_load.h"
#include "host/text/progress_bar.h"

namespace qvhost {

namespace {

constexpr int kMaxBlock = 1 << 20;
// Samples of all the file's channels read at once, whatever the block size.
constexpr std::int64_t kReadSamples = 1 << 16;
// --tail auto: a reported tail is used up to this, and without one the output
// is followed until it has stayed below -120 dBFS for kQuietSeconds.
constexpr double kMaxTailSeconds = 30.0;
constexpr double kQuietSeconds = 0.5;
constexpr float kQuietLevel = 1e-6f;

bool loud(float sample) { return std::fabs(sample) > kQuietLevel; }

// How far past the input's end to render.
struct TailPlan {
    std::int64_t most = 0;    // frames of silence fed at most
    bool untilQuiet = false;  // stop once the output has stayed quiet for a while
};

// Everything one render holds, in the order it is set up; members go in
// reverse, so the writer closes before its output file.
struct RenderJob {
    AudioReader reader;
    AutomationText automation;
    std::string stateBytes;
    PresetFile preset;
    OpenPlugin plugin;
    AutomationSchedule schedule;
    AudioFormat format;
    TailPlan tail;  // planned once the processor is active
    OutputFile audioOut;
    AudioWriter writer;
    std::int64_t rendered = 0;
    std::int64_t inputRead = 0;  // frames the input file did hold
    std::int64_t tailFrames = 0;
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
    if (!o.preset.empty() && sameFile(o.output, o.preset)) return "output " + o.output + " is the --preset file";
    if (!o.preset.empty() && !o.stateOut.empty() && sameFile(o.stateOut, o.preset))
        return "--state-out " + o.stateOut + " is the --preset file";
    return {};
}

// --tail: seconds (0 and up), or "auto"; false for anything else.
bool tailSeconds(const std::string& text, double& seconds)
{
    if (text.empty() || text == "auto") return true;
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == 0 && std::isfinite(seconds) && seconds >= 0 && seconds <= 3600;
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
    if (!o.stateIn.empty() && !readStateFile(o.stateIn, job.stateBytes, error)) return error;
    if (!o.preset.empty() && !readPresetFile(o.preset, job.preset, error)) return "--preset " + error;
    return {};
}

std::string channelWord(int n) { return std::to_string(n) + (n == 1 ? " channel" : " channels"); }

// The file's channels against the plug-in's input: the same count, or one
// channel (from a mono file or --channel) given to every input channel.
std::string matchChannels(const RenderOptions& o, int fileChannels, int pluginChannels)
{
    if (o.channel != 0) {
        if (o.channel < 1 || o.channel > fileChannels)
            return "--channel " + std::to_string(o.channel) + ": " + o.input + " has " + channelWord(fileChannels) +
                   " (1 to " + std::to_string(fileChannels) + ")";
        return {};
    }
    if (fileChannels == pluginChannels || fileChannels == 1 || pluginChannels == 0) return {};
    return o.input + " has " + channelWord(fileChannels) + " but the plug-in takes " + channelWord(pluginChannels) +
           "; pick one with --channel N (1 to " + std::to_string(fileChannels) + ")";
}

// A .vstpreset handed to --state-in is the usual slip.
std::string stateInHint(const std::string& bytes)
{
    return bytes.compare(0, 4, "VST3") == 0 ? "; the file is a .vstpreset: give it with --preset" : "";
}

std::string openMatchingPlugin(const RenderOptions& o, const std::shared_ptr<LoadedModule>& module,
                               const PluginClass& pluginClass, RenderJob& job)
{
    std::string error;
    if (!openInstance(module, pluginClass, job.plugin, error)) return error;
    if (std::string why = matchChannels(o, job.reader.channels(), job.plugin.session.inputChannels()); !why.empty())
        return why;
    PluginSession& session = job.plugin.session;
    if (!o.preset.empty() && !applyPreset(job.plugin, job.preset, error)) return "--preset " + o.preset + ": " + error;
    if (o.stateIn.empty()) return {};
    // The plug-in's own state tells what a state file for it holds.
    const auto own = session.saveState();
    if (!session.loadState(std::vector<unsigned char>(job.stateBytes.begin(), job.stateBytes.end()))) {
        std::string why = "--state-in " + o.stateIn + ": " + session.error() + "; the file holds " +
                          std::to_string(job.stateBytes.size()) + " bytes";
        if (own) why += ", a state saved by this plug-in " + std::to_string(own->size());
        return why + stateInHint(job.stateBytes);
    }
    return {};
}

// --set values first, so an automation point at 0 wins over them.
std::string scheduleParameters(const RenderOptions& o, RenderJob& job)
{
    std::string error;
    if (!scheduleSettings(o.settings, job.plugin, job.schedule, error)) return error;
    return scheduleAutomation(job.automation, o.automation, job.plugin.parameters, job.plugin.session.controller(),
                              job.reader.sampleRate(), job.schedule);
}

TailPlan planTail(const RenderOptions& o, RenderJob& job)
{
    TailPlan plan;
    const double rate = job.reader.sampleRate();
    if (o.tail.empty()) return plan;
    if (o.tail != "auto") {
        double seconds = 0;
        tailSeconds(o.tail, seconds);
        plan.most = static_cast<std::int64_t>(std::llround(seconds * rate));
        return plan;
    }
    Steinberg_Vst_IAudioProcessor* p = job.plugin.session.processor();
    const Steinberg_uint32 reported = p->lpVtbl->getTailSamples(p);
    const auto cap = static_cast<std::int64_t>(kMaxTailSeconds * rate);
    if (reported != Steinberg_Vst_kNoTail && reported != Steinberg_Vst_kInfiniteTail) {
        plan.most = std::min<std::int64_t>(static_cast<std::int64_t>(reported) + p->lpVtbl->getLatencySamples(p), cap);
        return plan;
    }
    plan.most = cap;
    plan.untilQuiet = true;
    return plan;
}

std::string prepareOutput(const RenderOptions& o, RenderJob& job)
{
    PluginSession& session = job.plugin.session;
    std::string error;
    if (!chooseAudioFormat(o.output, o.format, o.bits, job.format, error)) return error;
    if (!session.prepare(job.reader.sampleRate(), o.block, Steinberg_Vst_kOffline)) return session.error();
    if (!job.audioOut.create(o.output)) return job.audioOut.error();
    // Both outputs exist before the render, so neither can fail after hours of it.
    if (!o.stateOut.empty() && !job.stateOut.create(o.stateOut, "--state-out")) return job.stateOut.error();
    job.tail = planTail(o, job);
    const std::int64_t expected = job.reader.frames() + job.tail.most;
    if (!job.writer.open(job.audioOut, session.outputChannels(), job.reader.sampleRate(), expected, job.format.code))
        return job.writer.error();
    return {};
}

// Per-channel buffers for one chunk, grown only as far as the file fills
// them, and a bounded buffer for the interleaved frames of one read. A mono
// file read into a single input channel, and a single output channel, need
// no copies: the file's frames are that channel's samples.
struct ChunkBuffers {
    std::vector<float> interleavedIn;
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
        if (!out.empty() && out[0].size() >= frames && (in.empty() || in[0].size() >= frames)) return;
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

    // Silence in every input channel from `at` to `end`.
    void silence(std::size_t at, std::size_t end)
    {
        grow(end);
        for (auto& c : in)
            std::fill(c.begin() + static_cast<std::ptrdiff_t>(at), c.begin() + static_cast<std::ptrdiff_t>(end), 0.0f);
    }

    // Whether any input channel's first `count` frames are loud.
    bool sounds(std::size_t count) const
    {
        for (const auto& c : in)
            if (std::any_of(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(count), loud)) return true;
        return false;
    }

    // The output frames go to `target`: a single output channel is pointed
    // there, so the plug-in writes them itself.
    void aim(float* target)
    {
        if (out.size() == 1) outPointers[0] = target;
    }

    // `count` rendered frames, interleaved into `target`.
    void interleave(std::size_t count, float* target)
    {
        if (out.size() == 1 && outPointers[0] == target) return;
        for (std::size_t c = 0; c < out.size(); ++c)
            for (std::size_t i = 0; i < count; ++i) target[i * out.size() + c] = out[c][i];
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
        if (stride == 1 && buffers.in.size() == 1) {
            buffers.grow(static_cast<std::size_t>(filled + want));
            const std::int64_t n = reader.read(buffers.in[0].data() + filled, want);
            if (n < 0) return -1;
            if (n == 0) break;
            filled += n;
            continue;
        }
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

// Counts the quiet frames in a row after the input's end; the render ends
// with the frame that completes kQuietSeconds of them. A plug-in that has
// not yet answered an input that sounded (a long delay) is waited for, up to
// the cap, before quiet frames count.
class QuietTail {
public:
    QuietTail(std::size_t channels, std::int64_t quietFrames) : channels_(channels), quietFrames_(quietFrames) {}

    // Frames rendered from the input, and whether that input sounded.
    void listen(const float* frames, std::int64_t count, bool inputSounded)
    {
        inputSounded_ = inputSounded_ || inputSounded;
        for (std::int64_t i = 0; i < count * static_cast<std::int64_t>(channels_) && !heard_; ++i)
            heard_ = loud(frames[i]);
    }

    // How many of these tail frames to keep: all, or up to the one that ends the render.
    std::int64_t keep(const float* frames, std::int64_t count)
    {
        for (std::int64_t i = 0; i < count; ++i) {
            bool sounds = false;
            for (std::size_t c = 0; c < channels_; ++c)
                sounds = sounds || loud(frames[static_cast<std::size_t>(i) * channels_ + c]);
            heard_ = heard_ || sounds;
            quiet_ = sounds || (inputSounded_ && !heard_) ? 0 : quiet_ + 1;
            if (quiet_ >= quietFrames_) {
                done_ = true;
                return i + 1;
            }
        }
        return count;
    }
    bool done() const { return done_; }

private:
    std::size_t channels_;
    std::int64_t quietFrames_;
    std::int64_t quiet_ = 0;
    bool inputSounded_ = false;
    bool heard_ = false;
    bool done_ = false;
};

// The whole input, then the tail, through the plug-in into the writer,
// chunk by chunk. Each chunk is written (and its writeback started) on a
// thread of its own while the next one renders.
std::string renderAll(const RenderOptions& o, RenderJob& job, std::atomic<std::int64_t>* framesDone, bool bar)
{
    PluginSession& session = job.plugin.session;
    const int fileChannels = job.reader.channels();
    const auto outChannels = static_cast<std::size_t>(session.outputChannels());
    // Whole blocks per chunk, so blocks start at multiples of the block size.
    const std::int64_t chunk = static_cast<std::int64_t>(o.block) * std::max(1, 65536 / o.block);
    ChunkBuffers buffers(static_cast<std::size_t>(session.inputChannels()), outChannels);
    const int from = o.channel != 0 ? o.channel - 1 : fileChannels == 1 ? 0 : -1;
    const TailPlan& tail = job.tail;
    QuietTail quiet(outChannels, static_cast<std::int64_t>(kQuietSeconds * job.reader.sampleRate()));

    BlockRenderer renderer(session, o.block, &job.schedule);
    ChunkWriter background(static_cast<std::size_t>(chunk) * outChannels, [&](const float* data, std::int64_t n) {
        if (!job.writer.write(data, n)) return false;
        job.audioOut.startWriteback();
        return true;
    });
    ProgressBar progress(bar ? job.reader.frames() + (tail.untilQuiet ? 0 : tail.most) : 0, job.reader.sampleRate());
    bool inputLeft = true;
    std::int64_t silenceFed = 0;
    for (;;) {
        std::int64_t n = 0;
        if (inputLeft) {
            n = readChunk(job.reader, buffers, chunk, from);
            if (n < 0) return job.reader.error();
            inputLeft = n == chunk;
            job.inputRead += n;
        }
        // Past the input's end the plug-in hears silence, in the same chunk.
        const std::int64_t silence = inputLeft ? 0 : std::min(chunk - n, tail.most - silenceFed);
        const std::int64_t count = n + silence;
        if (count == 0) break;
        buffers.silence(static_cast<std::size_t>(n), static_cast<std::size_t>(count));
        float* frames = background.buffer();
        buffers.aim(frames);
        renderer.render(buffers.inPointers, buffers.outPointers, count);
        buffers.interleave(static_cast<std::size_t>(count), frames);
        if (tail.untilQuiet) quiet.listen(frames, n, buffers.sounds(static_cast<std::size_t>(n)));
        const std::int64_t kept =
            tail.untilQuiet ? n + quiet.keep(frames + n * static_cast<std::int64_t>(outChannels), silence) : count;
        if (!background.submit(kept)) return job.writer.error();
        job.rendered += kept;
        silenceFed += silence;
        if (framesDone) framesDone->fetch_add(count);
        progress.update(renderer.position());
        if (interrupted()) {
            progress.finish();
            return stopMessage();
        }
        if (quiet.done()) break;
    }
    progress.finish();
    job.tailFrames = job.rendered - job.inputRead;
    if (!background.finish()) return job.writer.error();
    if (!job.writer.close()) return job.writer.error();
    return {};
}

// The state file, then both files finished, and only then put in place
// together: a failure leaves every older output as it was.
std::string commitOutputs(const RenderOptions& o, RenderJob& job)
{
    if (!o.stateOut.empty()) {
        const auto state = job.plugin.session.saveState();
        if (!state) return "the plug-in gives no state for --state-out";
        if (!job.stateOut.write(state->data(), state->size()) || !job.stateOut.finish()) return job.stateOut.error();
    }
    if (!job.audioOut.finish()) return job.audioOut.error();
    if (interrupted()) return stopMessage();
    std::vector<OutputFile*> outputs = {&job.audioOut};
    if (!o.stateOut.empty()) outputs.push_back(&job.stateOut);
    std::string error;
    if (!commitTogether(outputs, error)) return error;
    return {};
}

void noteLatePoints(const RenderOptions& o, RenderJob& job, std::ostream& err)
{
    const std::size_t late = job.schedule.countFrom(job.rendered);
    if (late == 0 || o.quiet || o.json) return;
    reportNote(err, "render",
               std::to_string(late) + " automation point" + (late == 1 ? " lies" : "s lie") +
                   " at or after the end of the " + (job.tailFrames > 0 ? "render" : "input") + " and " +
                   (late == 1 ? "is" : "are") + " not used");
}

// What the input's header promised and the file did not hold; empty when
// it held all.
std::string shortInputNote(const RenderOptions& o, const RenderJob& job)
{
    const std::int64_t read = job.inputRead;
    if (read != job.reader.frames())
        return o.input + ": its header gives " + std::to_string(job.reader.frames()) + " frames, but the file holds " +
               std::to_string(read) + "; rendered those";
    if (job.reader.headerMismatch())
        return o.input +
               ": its header gives sizes the file does not hold (cut short, or a wrong header); rendered the " +
               std::to_string(read) + " frames it holds";
    return {};
}

}  // namespace

std::string checkRenderOptions(const RenderOptions& o)
{
    if (o.block < 1 || o.block > kMaxBlock)
        return "--block " + std::to_string(o.block) + ": expected a whole number from 1 to " +
               std::to_string(kMaxBlock);
    double seconds = 0;
    if (!tailSeconds(o.tail, seconds)) return "--tail " + o.tail + ": expected seconds (0 to 3600) or auto";
    if (!o.preset.empty() && !o.stateIn.empty()) return "--preset and --state-in both set the state; give one";
    return {};
}

std::string renderFile(const RenderOptions& o, const std::shared_ptr<LoadedModule>& module,
                       const PluginClass& pluginClass, RenderSummary& summary, std::ostream& err,
                       std::atomic<std::int64_t>* framesDone, bool progressBar)
{
    RenderJob job;
    std::string why = clash(o);
    if (why.empty()) why = readInputs(o, job);
    if (why.empty()) why = openMatchingPlugin(o, module, pluginClass, job);
    if (why.empty()) why = scheduleParameters(o, job);
    if (why.empty()) why = prepareOutput(o, job);
    if (why.empty()) why = renderAll(o, job, framesDone, progressBar);
    if (why.empty()) why = commitOutputs(o, job);
    if (!why.empty()) return why;
    noteLatePoints(o, job, err);
    summary.inputNote = shortInputNote(o, job);
    if (!summary.inputNote.empty() && !o.quiet && !o.json) reportNote(err, "render", summary.inputNote);
    summary.className = job.plugin.pluginClass.name;
    summary.format = job.format.name;
    summary.sampleRate = job.reader.sampleRate();
    summary.fileChannels = job.reader.channels();
    summary.pluginInputs = job.plugin.session.inputChannels();
    summary.outputChannels = job.plugin.session.outputChannels();
    summary.inputFrames = job.inputRead;
    summary.tailFrames = job.tailFrames;
    summary.frames = job.rendered;
    return {};
}

std::int64_t audioFileFrames(const std::string& path)
{
    AudioReader reader;
    return reader.open(path) ? reader.frames() : -1;
}

}  // namespace qvhost
