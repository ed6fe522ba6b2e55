// Runs named checks and prints one line per check: PASS, WARN (a recommended
// check failed) or FAIL, its name and description, and for a warning or a
// failure the reason on the next line (for a pass, a note that the check
// could not tell, when there is one). Each check runs in a child process
// where there is fork(), so a crash fails that check alone; after a hang the
// rest are not run, as each would wait for the plug-in again.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/checks/check.h"
#include "host/session/plugin_call.h"

namespace qvhost {

struct CheckReport {
    std::string name;
    CheckLevel level = kRequired;
    CheckOutcome outcome;
};

enum class CheckResult { pass, warn, fail };
CheckResult resultOf(const CheckReport& report);
const char* resultName(CheckResult result);  // "pass", "warn", "fail"
const char* levelName(CheckLevel level);     // "required", "recommended"

// Runs the checks named in `only` (all when empty), printing each line to
// `out` as it ends unless `out` is null; unknown names are reported as
// failures. A plug-in call that takes `timeoutSeconds` hangs: its check
// fails naming the call, and the checks after it fail as not run.
std::vector<CheckReport> runChecks(const PluginClass& plugin, const std::vector<std::string>& only, std::ostream* out,
                                   bool isolate = true, int timeoutSeconds = kCallTimeoutSeconds);

// Each check's name, level and description, one per line.
void listChecks(std::ostream& out);

}  // namespace qvhost
