#include "host/session/interrupt.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include "host/session/plugin_call.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace qvhost {

namespace {
volatile std::sig_atomic_t stopSignal = 0;

// One per output being written at once: a batch render writes up to
// kMaxRenderJobs files together.
constexpr int kSlots = 64;
std::atomic<const char*> temporaryFiles[kSlots];

#if defined(_WIN32)
void onSignal(int signal) { stopSignal = signal; }

void install()
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}
#else
// Signals after which the process cannot go on (the fault would repeat).
bool isFault(int signal)
{
    return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE || signal == SIGABRT ||
           signal == SIGTRAP || signal == SIGSYS;
}

struct sigaction previous[NSIG];
const char* commandName = "";

void removeTemporaryFiles()
{
    for (auto& slot : temporaryFiles)
        if (const char* path = slot.exchange(nullptr)) ::unlink(path);
}

// Text to standard error by write() alone, as a signal handler may.
void say(const char* text)
{
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

const char* faultName(int signal)
{
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV, a memory access fault";
        case SIGBUS:
            return "SIGBUS, a bus error";
        case SIGILL:
            return "SIGILL, an illegal instruction";
        case SIGFPE:
            return "SIGFPE, an arithmetic fault";
        case SIGABRT:
            return "SIGABRT, it aborted";
        case SIGTRAP:
            return "SIGTRAP, a trap";
        default:
            return "SIGSYS, a bad system call";
    }
}

// A fault inside a plug-in call is the plug-in's: say so, clean up, exit 1.
void endByPluginCrash(int signal, const char* call)
{
    say("qvhost ");
    say(commandName);
    say(": error: the plug-in crashed in ");
    say(call);
    say(" (");
    say(faultName(signal));
    say("); no output written\n");
    removeTemporaryFiles();
    _exit(1);
}

// A command still running this long after a request to stop is stuck where
// it cannot look (a library looping inside one call): it is ended then.
constexpr unsigned kStopGraceSeconds = 5;
volatile std::sig_atomic_t graceArmed = 0;
// SIGALRM ignored by whoever started us: the grace timer takes it all the
// same, and an alarm from outside stays ignored.
bool alarmIgnored = false;

// Clean up now and let the signal act as it would have.
void endBy(int signal)
{
    removeTemporaryFiles();
    sigaction(signal, &previous[signal], nullptr);
    raise(signal);
}

void onSignal(int signal)
{
    if (signal == SIGALRM && !graceArmed && alarmIgnored) return;
    if (!isFault(signal) && stopSignal == 0) {
        stopSignal = signal;
        if (signal != SIGALRM) {
            graceArmed = 1;
            alarm(kStopGraceSeconds);
        }
        return;
    }
    // The grace time is over: end as the request to stop would have.
    if (signal == SIGALRM && graceArmed) {
        endBy(stopSignal);
        return;
    }
    // A crash, or a second request to stop (blocked until this handler returns).
    if (isFault(signal))
        if (const char* call = currentPluginCall()) endByPluginCrash(signal, call);
    endBy(signal);
}

// Every signal whose default action ends the process and that can be caught.
void install()
{
    static const int kEnding[] = {
        SIGHUP,
        SIGINT,
        SIGQUIT,
        SIGILL,
        SIGTRAP,
        SIGABRT,
        SIGBUS,
        SIGFPE,
        SIGUSR1,
        SIGSEGV,
        SIGUSR2,
        SIGPIPE,
        SIGALRM,
        SIGTERM,
        SIGXCPU,
        SIGXFSZ,
        SIGVTALRM,
        SIGPROF,
        SIGIO,
        SIGSYS,
#if defined(SIGSTKFLT)
        SIGSTKFLT,
#endif
#if defined(SIGPWR)
        SIGPWR,
#endif
    };
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    auto take = [&action](int signal) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == onSignal) return;
        if (old.sa_handler == SIG_IGN && !isFault(signal)) {  // ignored by whoever started us: keep it so
            if (signal != SIGALRM) return;
            alarmIgnored = true;
        }
        previous[signal] = old;
        sigaction(signal, &action, nullptr);
    };
    for (const int signal : kEnding) take(signal);
#if defined(SIGRTMIN)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) take(signal);
#endif
}
#endif
}  // namespace

void catchInterrupts(const char* command)
{
#if !defined(_WIN32)
    commandName = command;
#else
    (void)command;
#endif
    install();
}

bool interrupted() { return stopSignal != 0; }

int interruptSignal() { return stopSignal; }

std::string interruptName()
{
    std::string name = "signal " + std::to_string(stopSignal);
#if !defined(_WIN32)
    if (const char* words = strsignal(stopSignal)) name += std::string(" (") + words + ")";
#endif
    return name;
}

int rememberTemporaryFile(const char* path)
{
    for (int i = 0; i < kSlots; ++i) {
        const char* empty = nullptr;
        if (temporaryFiles[i].compare_exchange_strong(empty, path)) return i;
    }
    return -1;
}

void forgetTemporaryFile(int slot)
{
    if (slot >= 0 && slot < kSlots) temporaryFiles[slot].store(nullptr);
}

}  // namespace qvhost
