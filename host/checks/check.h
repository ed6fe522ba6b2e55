// A named conformance check: a name to select it by, a one-line description,
// and a run against the loaded module that passes or fails with a reason.
#pragma once

#include <string>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

struct CheckOutcome {
    bool passed = true;
    std::string reason;  // why it failed
};

inline CheckOutcome passed() { return {}; }
inline CheckOutcome failed(std::string reason) { return {false, std::move(reason)}; }

struct Check {
    const char* name;
    const char* description;
    CheckOutcome (*run)(Steinberg_IPluginFactory3* factory);
};

// Every check, in the order they run.
const std::vector<Check>& allChecks();

// The checks of each group, in their order.
void addLifecycleChecks(std::vector<Check>& checks);
void addBusChecks(std::vector<Check>& checks);
void addProcessingChecks(std::vector<Check>& checks);
void addStateChecks(std::vector<Check>& checks);
void addParameterChecks(std::vector<Check>& checks);

}  // namespace qvhost
