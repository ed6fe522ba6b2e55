// Runs named checks and prints one line per check: PASS, WARN (a recommended
// check failed) or FAIL, its name and description, and for a warning or a
// failure the reason on the next line (for a pass, a note that the check
// could not tell, when there is one). Each check runs in a child process
// where there is fork(), so a crash or a hang fails that check alone.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/checks/check.h"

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
// failures.
std::vector<CheckReport> runChecks(const PluginClass& plugin, const std::vector<std::string>& only, std::ostream* out,
                                   bool isolate = true);

// Each check's name, level and description, one per line.
void listChecks(std::ostream& out);

}  // namespace qvhost
