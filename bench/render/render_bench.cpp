// Wall-clock throughput of whole renders of a 10-minute mono 48 kHz file
// (32-bit float WAV in and out), each tool run as its own process: qvhost
// with the vibrato at Rate 5 Hz, Amount 1 semitone ("ours"; its output is
// synced to disk before the rename), and ffmpeg's vibrato filter (f=5,
// d=0.5; "peer"). The counter x_realtime is audio seconds per second; the
// table at the end keeps the fastest run of each side; the throughput
// multiple is the peer's ns per sample over ours. Run with
//   --benchmark_repetitions=8 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/formats/audio_file.h"
#include "host/signals/test_signals.h"
#include "ratio_reporter.h"

extern char** environ;

namespace {

constexpr int kRate = 48000;
constexpr double kSeconds = 600.0;

// The input, made once per run in a folder of its own.
struct Files {
    std::filesystem::path folder;
    std::string input, output;
    bool ok = false;
    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-render-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder = pattern;
        input = (folder / "ten-minutes.wav").string();
        output = (folder / "out.wav").string();
        std::vector<float> signal = qvhost::demoTune(kRate, 4.5);
        const std::vector<float> hiss = qvhost::noise(static_cast<std::size_t>(kRate * kSeconds), 9, 0.05f);
        std::vector<float> audio(hiss.size());
        for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = signal[i % signal.size()] + hiss[i];
        std::string error;
        ok = qvhost::writeAudioFile(input, {audio}, kRate, error);
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Files& files()
{
    static Files made;
    return made;
}

// Runs a program to its end; false unless it exits with 0.
bool run(std::vector<std::string> argv)
{
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timeRenders(benchmark::State& state, const std::vector<std::string>& command)
{
    if (!files().ok) {
        state.SkipWithError("cannot write the input file");
        return;
    }
    double total = 0;
    run(command);  // warms the page cache and the binaries
    for (auto _ : state) {
        // The older output goes, and its freed blocks are settled (the file
        // system may discard them at its next commit), before the clock
        // starts: a run that syncs its output would otherwise wait for the
        // cleanup after the run before it.
        std::error_code ec;
        std::filesystem::remove(files().output, ec);
        ::sync();
        const auto start = std::chrono::steady_clock::now();
        if (!run(command)) {
            state.SkipWithError(("failed: " + command[0]).c_str());
            return;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["x_realtime"] = kSeconds * static_cast<double>(state.iterations()) / total;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSeconds * kRate));
}

struct row {
    const char* name;
};

void BM_QvhostRender(benchmark::State& state, const row&)
{
    timeRenders(state, {QV_HOST_EXE, "render", QV_BUNDLE, files().input, files().output, "--set", "Rate=5", "--set",
                        "Amount=1", "--quiet"});
}

void BM_FfmpegVibrato(benchmark::State& state, const row&)
{
    if (std::string(QV_FFMPEG).empty() || std::string(QV_FFMPEG).find("NOTFOUND") != std::string::npos) {
        state.SkipWithError("ffmpeg not found");
        return;
    }
    timeRenders(state, {QV_FFMPEG, "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", files().input, "-af",
                        "vibrato=f=5:d=0.5", "-c:a", "pcm_f32le", files().output});
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<row> rows = {{"render_10min_mono_48k"}};
    const auto timed = [](auto* b) { b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1); };
    return run_side_by_side(argc, argv, rows, BM_QvhostRender, BM_FfmpegVibrato, timed);
}
