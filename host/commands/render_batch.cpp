/*
 * Plans an output path for each input, then lets a few threads take files from a shared counter
 * and render them through one loaded module. Options, the folder and clashing output names are
 * checked before the module is loaded, so those mistakes cost no rendering. A failure is kept as
 * text in the file's own result, and the other files go on. Once the threads have been joined, the
 * results are counted and reported in the order of the inputs, whatever order they finished in.
 */
#include "host/commands/render_batch.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "host/text/ascii_case.h"
#include "host/commands/command_support.h"
#include "host/session/interrupt.h"
#include "host/text/json_writer.h"
#include "host/commands/render_file.h"

namespace qvhost {

namespace {

// One worker at a time owns an entry, and the vector keeps its size while they run, so the fields
// need no lock. After renderFiles an empty error means the file was rendered; summary is filled
// only then.
struct FileResult {
    std::string input;
    std::string output;
    bool started = false;
    std::string error;
    RenderSummary summary;
};

// DIR/NAME with the input's extension, or the one --format names.
std::string outputName(const RenderOptions& o, const std::string& input)
{
    const std::filesystem::path in(input);
    // An input's own extension keeps its letter case, while one from --format is lowered. Into
    // folder out, "takes/a.flac" with --format WAV becomes "out/a.wav", and "takes/b" without a
    // format becomes "out/b.wav".
    std::string extension = o.format.empty() ? in.extension().string() : "." + lowered(o.format);
    if (extension.empty()) extension = ".wav";
    return (std::filesystem::path(o.outputDir) / (in.stem().string() + extension)).string();
}

// Two inputs that would write the same output; empty when there are none.
std::string sameOutputs(const std::vector<FileResult>& files)
{
    // Maps each output to the first input that claims it. "x/a.wav" and "y/a.wav" both lead to
    // "a.wav" in the folder, and two workers would then write one file.
    std::map<std::string, std::string> seen;
    for (const FileResult& f : files) {
        auto [it, fresh] = seen.emplace(f.output, f.input);
        if (!fresh) return f.input + " and " + it->second + " would both be written to " + f.output;
    }
    return {};
}

// One line on a terminal, redrawn as files finish.
void drawProgress(std::size_t total, std::size_t done, std::size_t failedCount, std::int64_t frames,
                  std::int64_t allFrames, int jobs)
{
    // Tail frames are counted as rendered but are not in the total, so the share can pass 100 and
    // is capped: 150 of 200 frames show 75, 230 of 200 show 100. A total of 0 shows 0 and avoids
    // the division.
    const int percent = allFrames > 0 ? static_cast<int>(std::min<std::int64_t>(100, frames * 100 / allFrames)) : 0;
    // The carriage return and the erase sequence clear the old line first, so a shorter text
    // leaves nothing of a longer one behind.
    std::fprintf(stderr, "\r\033[Krendering %zu files, %d at once: %zu done, %zu failed, %d%%", total, jobs, done,
                 failedCount, percent);
    std::fflush(stderr);
}

std::size_t cutShortCount(const std::vector<FileResult>& files)
{
    std::size_t n = 0;
    for (const FileResult& f : files) n += f.error.empty() && !f.summary.inputNote.empty();
    return n;
}

void writeJson(const RenderOptions& o, const std::vector<FileResult>& files, std::size_t failedCount, std::ostream& out)
{
    JsonWriter json(out);
    json.beginObject()
        .value("result", failedCount == 0 ? "pass" : "fail")
        .value("outputDir", o.outputDir)
        .value("rendered", static_cast<std::int64_t>(files.size() - failedCount))
        .value("failed", static_cast<std::int64_t>(failedCount))
        .value("cutShort", static_cast<std::int64_t>(cutShortCount(files)));
    json.beginArray("files");
    for (const FileResult& f : files) {
        // A failed file gets its error in place of the frame counts, because its summary was never
        // filled in. Files an interrupt kept from starting are listed here as failures too.
        json.beginObject().value("input", f.input).value("output", f.output);
        if (f.error.empty()) {
            json.value("result", "pass")
                .value("frames", f.summary.frames)
                .value("tailFrames", f.summary.tailFrames)
                .value("sampleRate", f.summary.sampleRate)
                .value("format", f.summary.format);
            if (!f.summary.inputNote.empty()) json.value("note", f.summary.inputNote);
        } else {
            json.value("result", "fail").value("error", f.error);
        }
        json.endObject();
    }
    json.endArray().endObject();
}

// Refusals of the command line before any file is touched; 0 when there are none.
int checkBatchOptions(const RenderOptions& o, std::ostream& err)
{
    const char* cmd = "render";
    if (o.inputs.empty()) return reportUsageError(err, cmd, "--output-dir needs at least one input file");
    if (!o.stateOut.empty())
        return reportUsageError(err, cmd, "--state-out saves one state; it cannot go with --output-dir");
    if (o.jobs > kMaxRenderJobs)
        return reportUsageError(
            err, cmd,
            "--jobs " + std::to_string(o.jobs) + ": at most " + std::to_string(kMaxRenderJobs) + " renders at once");
    std::error_code ec;
    // A missing folder is a failure with exit code 1, unlike the refusals above, which give 2.
    if (!std::filesystem::is_directory(o.outputDir, ec))
        return reportError(err, cmd, "--output-dir " + o.outputDir + " is not a folder");
    return 0;
}

int jobsFor(const RenderOptions& o, std::size_t files)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. With
    // --jobs 0, 64 processors and 100 files the result is 32; with --jobs 8 and 3 files it is 3,
    // so no thread is started without a file to take.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int wanted = o.jobs > 0 ? o.jobs : std::min(cores, kMaxRenderJobs);
    return static_cast<int>(std::min<std::size_t>(files, static_cast<std::size_t>(wanted)));
}

// Every file through an instance of its own, `jobs` at once, with a
// progress line on a terminal; files not started when a stop was asked for
// say so.
void renderFiles(const RenderOptions& o, const std::shared_ptr<LoadedModule>& module, const PluginClass& chosen,
                 std::vector<FileResult>& files, int jobs, bool terminal, std::ostream& err)
{
    std::int64_t allFrames = 0;
    if (terminal)  // only a progress line needs the frames of all inputs
        for (const FileResult& f : files) allFrames += std::max<std::int64_t>(audioFileFrames(f.input), 0);
    std::atomic<std::size_t> next{0}, done{0}, failedCount{0};
    std::atomic<std::int64_t> frames{0};
    // Starts at the full number of jobs, before any thread exists, so the progress loop cannot see
    // 0 and end early.
    std::atomic<int> running{jobs};
    auto work = [&] {
        // fetch_add gives an index to one worker only. After an interrupt a worker may have taken
        // an index it does not render; that file keeps started false and is marked after the join.
        for (std::size_t i; (i = next.fetch_add(1)) < files.size() && !interrupted();) {
            FileResult& f = files[i];
            // The options are shared by the workers, so the paths and flags are changed in a copy.
            // Being quiet also keeps renderFile from writing notes to err from several threads at
            // once.
            RenderOptions one = o;
            one.input = f.input;
            one.output = f.output;
            one.quiet = true;  // notes come with the summary, in the order of the files
            one.json = false;
            f.started = true;
            // Adds its frames to the shared counter as it goes and draws no bar of its own, since
            // the one progress line covers all files.
            f.error = renderFile(one, module, chosen, f.summary, err, &frames, false);
            if (!f.error.empty()) failedCount.fetch_add(1);
            done.fetch_add(1);
        }
        running.fetch_sub(1);
    };
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; ++j) workers.emplace_back(work);
    if (terminal)
        while (running.load() > 0) {
            drawProgress(files.size(), done.load(), failedCount.load(), frames.load(), allFrames, jobs);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    // The results are plain fields, so they may be read only after the join. Without a terminal
    // the loop above is skipped and this is the whole wait.
    for (std::thread& t : workers) t.join();
    if (terminal) std::fprintf(stderr, "\r\033[K");
    // These files are not in failedCount, which serves the progress line alone; the caller counts
    // the errors again for the summary and exit code.
    for (FileResult& f : files)
        if (!f.started) f.error = "not rendered: interrupted";
}

// Each failure and each note, then one line: how many were rendered, and
// which failed or came from an input cut short.
void reportText(const RenderOptions& o, const std::vector<FileResult>& files, std::size_t failures, std::ostream& out,
                std::ostream& err)
{
    const char* cmd = "render";
    for (const FileResult& f : files)
        if (!f.error.empty())
            reportError(err, cmd, f.input + ": " + f.error);
        else if (!f.summary.inputNote.empty() && !o.quiet)
            reportNote(err, cmd, f.summary.inputNote);
    // Quiet drops the summary only when nothing failed. With one failure among four files it still
    // prints "rendered 3 of 4 files into out; failed: b.wav".
    if (o.quiet && failures == 0) return;
    out << "rendered " << files.size() - failures << " of " << files.size() << " files into " << o.outputDir;
    if (const std::size_t cut = cutShortCount(files); cut > 0) {
        out << ", " << cut << " of them from an input cut short:";
        for (const FileResult& f : files)
            if (f.error.empty() && !f.summary.inputNote.empty()) out << " " << f.input;
    }
    if (failures > 0) {
        out << "; failed:";
        for (const FileResult& f : files)
            if (!f.error.empty()) out << " " << f.input;
    }
    out << "\n";
}

}  // namespace

int runRenderBatch(const RenderOptions& o, std::ostream& out, std::ostream& err)
{
    if (int code = checkBatchOptions(o, err); code != 0) return code;
    std::vector<FileResult> files;
    // All output names are known before the first render, so a clash ends the run before anything
    // is written.
    for (const std::string& input : o.inputs) files.push_back({input, outputName(o, input), false, {}, {}});
    if (std::string why = sameOutputs(files); !why.empty()) return reportUsageError(err, "render", why);

    std::shared_ptr<LoadedModule> module;
    PluginClass chosen;
    if (int code = openModuleAndClass(o.bundle, o.className, "render", err, module, chosen); code != 0) return code;
    // The progress line goes to standard error, so that stream decides, even when standard output
    // is sent to a file.
    const bool terminal = isatty(STDERR_FILENO) == 1 && !o.quiet;
    renderFiles(o, module, chosen, files, jobsFor(o, files.size()), terminal, err);

    const auto failures = static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const FileResult& f) { return !f.error.empty(); }));
    if (o.json)
        writeJson(o, files, failures, out);
    else
        reportText(o, files, failures, out, err);
    return failures == 0 ? 0 : 1;
}

}  // namespace qvhost
