// qvhost check: the named conformance checks against a bundle.
#include "host/checks/check_runner.h"
#include "host/command_support.h"
#include "host/commands.h"

namespace qvhost {

// Runs the checks picked by `o.only` on one bundle and turns their reports into a summary line and
// an exit code.
int runCheck(const CheckOptions& o, std::ostream& out, std::ostream& err)
{
    // Comes before the module is opened, so listing works without a bundle.
    if (o.list) {
        listChecks(out);
        return 0;
    }
    LoadedModule module;
    if (!module.open(o.bundle)) return reportError(err, "check", module.error());
    out << "checking " << o.bundle << "\n";
    // Buffered text would be lost if a plug-in crashed this process during the checks.
    out.flush();
    const std::vector<CheckReport> reports = runChecks(module.factory(), o.only, out, o.isolate);
    std::size_t passedCount = 0;
    std::string failedNames;
    for (const CheckReport& r : reports) {
        if (r.outcome.passed)
            ++passedCount;
        else
            failedNames += (failedNames.empty() ? "" : ", ") + r.name;
    }
    out << passedCount << " of " << reports.size() << " checks passed";
    if (!failedNames.empty()) out << "; failed: " << failedNames;
    out << "\n";
    // Any failed check gives 1, a recommended one too; an empty report list gives 0.
    return failedNames.empty() ? 0 : 1;
}

}  // namespace qvhost
