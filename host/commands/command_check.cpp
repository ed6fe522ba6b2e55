// qvhost check: the named conformance checks against one audio class.
#include "host/checks/check_runner.h"
#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "host/text/json_writer.h"
#include "host/text/message_text.h"

namespace qvhost {

namespace {

// An empty text means that no check had this result; runCheck decides pass or fail by that.
std::string namesOf(const std::vector<CheckReport>& reports, CheckResult result)
{
    std::vector<std::string> names;
    for (const CheckReport& r : reports)
        if (resultOf(r) == result) names.push_back(r.name);
    return joined(names);
}

// The passes whose check could not tell.
std::string undecidedNames(const std::vector<CheckReport>& reports)
{
    std::vector<std::string> names;
    // rfind with position 0 can match only at the start, so this asks whether the reason begins
    // with kCannotTell. Such checks still count as passed.
    for (const CheckReport& r : reports)
        if (r.outcome.passed && r.outcome.reason.rfind(kCannotTell, 0) == 0) names.push_back(r.name);
    return joined(names);
}

std::size_t countOf(const std::vector<CheckReport>& reports, CheckResult result)
{
    std::size_t n = 0;
    // The comparison adds 1 or 0.
    for (const CheckReport& r : reports) n += resultOf(r) == result;
    return n;
}

// Takes the verdict from runCheck, so the "result" field and the exit code cannot disagree.
void writeJson(const CheckOptions& o, const PluginClass& plugin, const std::vector<CheckReport>& reports, bool ok,
               std::ostream& out)
{
    JsonWriter json(out);
    json.beginObject()
        .value("bundle", o.bundle)
        .value("class", plugin.name)
        .value("strict", o.strict)
        .value("result", ok ? "pass" : "fail")
        .value("passed", static_cast<std::int64_t>(countOf(reports, CheckResult::pass)))
        .value("warnings", static_cast<std::int64_t>(countOf(reports, CheckResult::warn)))
        .value("failed", static_cast<std::int64_t>(countOf(reports, CheckResult::fail)));
    json.beginArray("checks");
    for (const CheckReport& r : reports)
        json.beginObject()
            .value("name", r.name)
            .value("level", levelName(r.level))
            .value("result", resultName(resultOf(r)))
            .value("message", r.outcome.reason)
            .endObject();
    json.endArray().endObject();
}

}  // namespace

int runCheck(const CheckOptions& o, std::ostream& out, std::ostream& err)
{
    // Handled before the bundle is opened, so listing the checks needs no plug-in.
    if (o.list) {
        listChecks(out);
        return 0;
    }
    LoadedModule module;
    if (!module.open(o.bundle)) return reportError(err, "check", module.error());
    PluginClass plugin;
    // A nonzero code becomes the exit code as it is, the message having gone to err.
    if (int code = chooseClassOrReport(module, o.className, "check", err, plugin); code != 0) return code;
    if (!o.json) {
        out << "checking " << o.bundle << ": " << plugin.name << "\n";
        // Flushed so the heading is visible before the checks start, however long they take.
        out.flush();
    }
    // With --json the checks get no stream for their progress, which would otherwise mix with the
    // JSON on out.
    const std::vector<CheckReport> reports = runChecks(plugin, o.only, o.json ? nullptr : &out, o.isolate, o.timeout);
    const std::string failedNames = namesOf(reports, CheckResult::fail);
    const std::string warnedNames = namesOf(reports, CheckResult::warn);
    const std::string undecided = undecidedNames(reports);
    // One warning and no failure gives exit code 0, but 1 under --strict. Undecided checks do not
    // affect the verdict.
    const bool ok = failedNames.empty() && (!o.strict || warnedNames.empty());
    if (o.json) {
        writeJson(o, plugin, reports, ok, out);
    } else {
        // Warned checks are not counted as passed: 8 passes, 1 warning and 1 failure read "8 of
        // 10", and the names follow.
        out << countOf(reports, CheckResult::pass) << " of " << reports.size() << " checks passed";
        if (!warnedNames.empty())
            out << "; warnings" << (o.strict ? " (failing under --strict)" : "") << ": " << warnedNames;
        if (!failedNames.empty()) out << "; failed: " << failedNames;
        if (!undecided.empty()) out << "; cannot tell: " << undecided;
        out << "\n";
    }
    return ok ? 0 : 1;
}

}  // namespace qvhost
