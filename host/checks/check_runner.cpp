/*
 * Runs the chosen checks against one plug-in class and grades each as pass, warn or fail. With
 * isolation, each check runs in a forked child that answers over a pipe with one letter and a
 * reason; runIsolated combines that with the way the child ended. Otherwise checks run in this
 * process under a CallWatchdog. After a hang, the remaining checks are reported as not run.
 */
#include "host/checks/check_runner.h"

#include "host/checks/leak_report.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <optional>

#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qvhost {

namespace {

// The parent waits this much longer than one call may take: a check still
// without a result then hangs where no call is named.
constexpr int kCheckGraceSeconds = 5;

#if !defined(_WIN32)
CheckOutcome broken(std::string reason)
{
    CheckOutcome outcome = failed(std::move(reason));
    outcome.broke = true;
    return outcome;
}

// A pipe may take only part of a message, so the rest is sent in further writes. On an error it
// gives up, and the parent judges by what arrived.
void sendAll(int fd, const std::string& message)
{
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = write(fd, message.data() + sent, message.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
}

// The check in the child, which answers on `fd`: P passed, F failed, B broken
// (fails at any level), H hung (a call did not return).
[[noreturn]] void runChild(const Check& check, const PluginClass& plugin, int fd, int timeoutSeconds)
{
    // A hung call never returns to the code below, so the callback sends the answer itself and
    // ends the process.
    CallWatchdog watchdog("check", timeoutSeconds, [fd](const std::string& reason) {
        sendAll(fd, "H" + reason);
        _exit(0);
    });
    CheckOutcome outcome;
    try {
        outcome = check.run(plugin);
    } catch (const std::exception& e) {  // qvhost's own failure must not run on as a second qvhost
        outcome = failed(std::string("qvhost: ") + e.what());
    }
    std::string message = (outcome.passed ? "P" : "F") + outcome.reason;
    // Asked once the check has returned, when its local session is gone and no longer counts as
    // held memory. A leak turns even a pass into B; a failure with reason "x" becomes "Bx; memory
    // was allocated...".
    if (reportLeaks())
        message = "B" + (outcome.passed ? "" : outcome.reason + "; ") +
                  "memory was allocated and never freed (LeakSanitizer's report is on stderr)";
    sendAll(fd, message);
    _exit(0);  // the parent owns the module: no exit handlers here
}

CheckOutcome runIsolated(const Check& check, const PluginClass& plugin, int timeoutSeconds)
{
    int pipeEnds[2];
    // Without a pipe, or a child further down, the check still runs, in this process.
    if (pipe(pipeEnds) != 0) return check.run(plugin);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return check.run(plugin);
    }
    if (child == 0) {
        close(pipeEnds[0]);
        runChild(check, plugin, pipeEnds[1], timeoutSeconds);
    }
    // The parent must drop its copy of the write end, or read() would not see the end of the
    // stream when the child exits.
    close(pipeEnds[1]);
    std::string message;
    char buffer[4096];
    pollfd wait{pipeEnds[0], POLLIN, 0};
    bool timedOut = false;
    for (;;) {
        // With a timeout of 10 s this waits 15 s, so the child's own watchdog, which can name the
        // call, gets to answer first. The wait starts afresh with each piece received.
        const int ready = poll(&wait, 1, (timeoutSeconds + kCheckGraceSeconds) * 1000);
        if (ready == 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (ready < 0 && errno == EINTR) continue;
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        // 0 means that the child has closed its end, normally by exiting; until then the pieces
        // are joined.
        if (n <= 0) break;
        message.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    // Also needed after the kill, as an unreaped child would stay behind as a zombie. A signal
    // that interrupts the wait only repeats it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status: the child died of the SIGKILL sent above, which would otherwise
    // read as a crash of the plug-in.
    if (timedOut) {
        CheckOutcome outcome =
            broken("no result after " + std::to_string(timeoutSeconds + kCheckGraceSeconds) + " s: the plug-in hangs");
        outcome.hung = true;
        return outcome;
    }
    // A death by signal outweighs a message that was already sent.
    if (WIFSIGNALED(status)) return broken(std::string("the plug-in crashed: ") + strsignal(WTERMSIG(status)));
    // Reached when the child exits by itself without answering, for example if the plug-in calls
    // exit().
    if (message.empty()) return broken("the check ended without a result");
    if (message[0] == 'B') return broken(message.substr(1));
    if (message[0] == 'H') {
        CheckOutcome outcome = broken(message.substr(1));
        outcome.hung = true;
        return outcome;
    }
    // "Fno audio output bus" becomes a failure with the reason "no audio output bus"; a P may
    // carry a note in the same way.
    return {message[0] == 'P', message.substr(1)};
}
#endif

CheckOutcome runOne(const Check& check, const PluginClass& plugin, bool isolate, int timeoutSeconds)
{
#if !defined(_WIN32)
    if (isolate) return runIsolated(check, plugin, timeoutSeconds);
#endif
    (void)isolate;
    (void)timeoutSeconds;
    return check.run(plugin);
}

std::size_t nameWidth()
{
    std::size_t width = 0;
    for (const Check& c : allChecks()) width = std::max(width, std::strlen(c.name));
    return width;
}

// Each result's name in JSON and its tag at the start of a line, in the order of CheckResult.
struct ResultText {
    const char* name;
    const char* tag;
};
constexpr ResultText kResultTexts[] = {{"pass", "PASS  "}, {"warn", "WARN  "}, {"fail", "FAIL  "}};

const ResultText& textOf(CheckResult result) { return kResultTexts[static_cast<std::size_t>(result)]; }

const char* lineTag(CheckResult result) { return textOf(result).tag; }

}  // namespace

CheckResult resultOf(const CheckReport& report)
{
    if (report.outcome.passed) return CheckResult::pass;
    // Only a recommended check that failed in the ordinary way is a warning; a crash, hang or leak
    // sets broke and fails at either level.
    return report.level == kRecommended && !report.outcome.broke ? CheckResult::warn : CheckResult::fail;
}

const char* resultName(CheckResult result) { return textOf(result).name; }

const char* levelName(CheckLevel level) { return level == kRequired ? "required" : "recommended"; }

void listChecks(std::ostream& out)
{
    const std::size_t width = nameWidth();
    // The 13 columns hold "recommended", 11 letters, and two spaces.
    for (const Check& c : allChecks())
        out << std::left << std::setw(static_cast<int>(width) + 2) << c.name << std::setw(13) << levelName(c.level)
            << c.description << "\n";
}

std::vector<CheckReport> runChecks(const PluginClass& plugin, const std::vector<std::string>& only, std::ostream* out,
                                   bool isolate, int timeoutSeconds)
{
    // In this process a hang ends the run, naming the call.
    std::optional<CallWatchdog> watchdog;
#if !defined(_WIN32)
    // With isolation each child sets up its own watchdog in runChild.
    if (!isolate) watchdog.emplace("check", timeoutSeconds);
#else
    watchdog.emplace("check", timeoutSeconds);
#endif
    std::string hungIn;  // the check whose call did not return
    std::vector<CheckReport> reports;
    const std::size_t width = nameWidth();
    // A misspelt name is reported as a failed required check, so it cannot pass for a run in which
    // nothing went wrong.
    for (const std::string& name : only) {
        const bool known =
            std::any_of(allChecks().begin(), allChecks().end(), [&](const Check& c) { return name == c.name; });
        if (known) continue;
        reports.push_back({name, kRequired, failed("no check of this name (see qvhost check --list)")});
        if (out) *out << "FAIL  " << name << "\n      no check of this name (see qvhost check --list)\n";
    }
    for (const Check& check : allChecks()) {
        // An empty list selects every check. The order is that of allChecks(), whatever order the
        // names were given in, and a name given twice runs once.
        if (!only.empty() && std::find(only.begin(), only.end(), check.name) == only.end()) continue;
        CheckReport report{check.name, check.level, {}};
        if (hungIn.empty()) {
            report.outcome = runOne(check, plugin, isolate, timeoutSeconds);
            if (report.outcome.hung) hungIn = check.name;
        } else {
            report.outcome = failed("not run: the plug-in hung in " + hungIn);
            // Makes a recommended check that was not run a failure as well, not a warning.
            report.outcome.broke = true;
        }
        if (out) {
            *out << lineTag(resultOf(report)) << std::left << std::setw(static_cast<int>(width) + 2) << check.name
                 << check.description << "\n";
            // A failure's reason, or a pass's note that the check could not tell.
            if (!report.outcome.reason.empty()) *out << "      " << report.outcome.reason << "\n";
            // Shows each result before the next check starts, which without isolation may take
            // this process down.
            out->flush();
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

}  // namespace qvhost
