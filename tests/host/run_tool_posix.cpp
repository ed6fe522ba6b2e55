// Starting qvhost and waiting for it, with POSIX spawn and pipes.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "tests/host/run_tool.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace qvtest {

// Nothing is thrown when the start fails. Without pipes the members keep their -1 defaults and
// finish() returns at once with exit code -1; after a failed spawn finish() gives back startError_
// in `err`.
ToolProcess::ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::string& program)
{
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);

    std::vector<std::string> all = toolCommand(arguments, program);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> entries = environment;
    std::vector<char*> envp;
    // Added entries go before the inherited ones, so a lookup that takes the first match finds the
    // added value when a name occurs twice.
    for (std::string& e : entries) envp.push_back(e.data());
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // This process must give up its write ends, or the reads in finish() would never see the end
    // of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    out_ = outPipe[0];
    err_ = errPipe[0];
    if (spawned != 0) {
        pid_ = -1;
        startError_ = "cannot start " + all[0];
    }
}

ToolProcess::~ToolProcess()
{
    // finish() sets pid_ to -1, so this runs only for a process not yet waited for; calling
    // finish() after the kill also reaps it.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        finish();
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

ToolRun ToolProcess::finish(int killAfterSeconds)
{
    ToolRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds);
    run.err = startError_;
    // Read both pipes together, so neither can fill up and stall the tool.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = (out_ >= 0) + (err_ >= 0);
    while (open > 0) {
        int wait = -1;
        if (killAfterSeconds > 0 && !run.killed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Clamped at 0 because a deadline already past gives a negative number, which poll
            // takes as waiting without limit.
            wait = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        const int ready = poll(fds, 2, wait);
        if (ready < 0) break;
        // Only a wait with a deadline can time out. After the kill the loop goes on without one,
        // so output still in the pipes is kept.
        if (ready == 0) {
            kill(pid_, SIGKILL);
            run.killed = true;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe has its descriptor set to -1, which poll ignores. POLLHUP counts too,
            // since the end of a pipe can be reported without POLLIN.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Cleared so that the destructor does not close these numbers again, which may by then belong
    // to other files.
    out_ = err_ = -1;
    if (pid_ <= 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 gives the resource usage of this one child along with its status.
    wait4(pid_, &status, 0, &usage);
    pid_ = -1;
    // A program that returns 3 gives exitCode 3 and signal 0; one killed at the deadline gives -1
    // and SIGKILL.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.peakMemoryKiB = usage.ru_maxrss;
    return run;
}

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qvhost-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place. If it fails, folder_ stays empty and
    // the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
}

}  // namespace qvtest
