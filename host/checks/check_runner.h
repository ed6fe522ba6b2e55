// Runs named checks and prints one line per check: PASS or FAIL, its name
// and description, and for a failure the reason on the next line. Each
// check runs in a child process where there is fork(), so a crash or a hang
// fails that check alone.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/checks/check.h"

namespace qvhost {

struct CheckReport {
    std::string name;
    CheckOutcome outcome;
};

// Runs the checks named in `only` (all when empty); unknown names are
// reported as failures.
std::vector<CheckReport> runChecks(Steinberg_IPluginFactory3* factory, const std::vector<std::string>& only,
                                   std::ostream& out, bool isolate = true);

// Each check's name and description, one per line.
void listChecks(std::ostream& out);

}  // namespace qvhost
