// Starting qvhost and waiting for it, with CreateProcess and pipes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/host/run_tool.h"

namespace qvtest {

namespace {

// One argument as the C runtime splits the command line again: in quotes,
// with the backslashes before a quote (or the closing one) doubled.
std::string quoted(const std::string& argument)
{
    std::string out = "\"";
    std::size_t slashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (int n; fd >= 0 && (n = _read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

}  // namespace

ToolProcess::ToolProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                         const std::string& program)
{
    const std::vector<std::string> all = toolCommand(arguments, program);
    std::string line;
    for (const std::string& a : all) line += (line.empty() ? "" : " ") + quoted(a);
    // The environment block: the added entries, then this process's own.
    std::string block;
    if (!environment.empty()) {
        for (const std::string& e : environment) block += e + '\0';
        char* own = GetEnvironmentStringsA();
        for (const char* e = own; *e != '\0'; e += std::strlen(e) + 1) block += std::string(e) + '\0';
        FreeEnvironmentStringsA(own);
        block += '\0';
    }
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    if (!CreatePipe(&outRead, &outWrite, &inherited, 0)) return;
    if (!CreatePipe(&errRead, &errWrite, &inherited, 0)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return;
    }
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION started{};
    const BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                                   block.empty() ? nullptr : block.data(), nullptr, &startup, &started);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    // Read as text, so its lines end in \n as on every other platform.
    out_ = _open_osfhandle(reinterpret_cast<intptr_t>(outRead), _O_RDONLY | _O_TEXT);
    err_ = _open_osfhandle(reinterpret_cast<intptr_t>(errRead), _O_RDONLY | _O_TEXT);
    if (!ok) {
        startError_ = "cannot start " + all[0];
        return;
    }
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    pid_ = static_cast<pid_t>(started.dwProcessId);
}

ToolProcess::~ToolProcess()
{
    if (process_ != nullptr) {
        TerminateProcess(process_, 1);
        finish();
    }
    if (out_ >= 0) _close(out_);
    if (err_ >= 0) _close(err_);
}

ToolRun ToolProcess::finish(int killAfterSeconds)
{
    ToolRun run;
    // Ended at the deadline, if one is given: the pipes then close.
    std::thread watchdog;
    if (killAfterSeconds > 0 && process_ != nullptr) {
        watchdog = std::thread([this, killAfterSeconds, &run] {
            if (WaitForSingleObject(process_, static_cast<DWORD>(killAfterSeconds) * 1000u) == WAIT_TIMEOUT) {
                run.killed = true;
                TerminateProcess(process_, 1);
            }
        });
    }
    // Both pipes read at once, so neither can fill up and stall the tool.
    std::string err;
    std::thread errors([&] { err = readAll(err_); });
    run.out = readAll(out_);
    errors.join();
    if (watchdog.joinable()) watchdog.join();
    run.err = startError_ + err;
    for (int* fd : {&out_, &err_})
        if (*fd >= 0) _close(*fd), *fd = -1;
    if (process_ == nullptr) return run;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process_, &code)) run.exitCode = static_cast<int>(code);
    CloseHandle(process_);
    process_ = nullptr;
    pid_ = -1;
    return run;
}

ScratchFolder::ScratchFolder()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        const auto folder = std::filesystem::temp_directory_path() / ("qvhost-test-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(folder, ec)) folder_ = folder.string();
    }
}

}  // namespace qvtest
