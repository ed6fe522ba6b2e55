// A named conformance check: a name to select it by, whether what it tests is
// required of every VST 3 plug-in or only recommended, a one-line
// description, and a run against one audio class that passes or fails with a
// reason.
#pragma once

#include <string>
#include <vector>

#include "host/session/plugin_class.h"

namespace qvhost {

// A failed required check fails the run; a failed recommended check is a
// warning, which fails the run only under --strict.
enum class CheckLevel { required, recommended };

struct CheckOutcome {
    bool passed = true;
    std::string reason;  // why it failed, or for a pass why the check could not tell
    bool broke = false;  // crashed or hung: a failure at any level
    bool hung = false;   // a call did not return: the checks after it are not run
};

inline CheckOutcome passed() { return {}; }
inline CheckOutcome failed(std::string reason) { return {false, std::move(reason)}; }
// A pass with a note: what the check looks for cannot be seen in this plug-in
// (an instrument hears no notes here), so it neither passes nor fails it.
inline constexpr const char* kCannotTell = "cannot tell: ";
inline CheckOutcome cannotTell(const std::string& why) { return {true, kCannotTell + why}; }

struct Check {
    const char* name;
    CheckLevel level;
    const char* description;
    CheckOutcome (*run)(const PluginClass& plugin);
};

inline constexpr CheckLevel kRequired = CheckLevel::required;
inline constexpr CheckLevel kRecommended = CheckLevel::recommended;

// Every check, in the order they run.
const std::vector<Check>& allChecks();

// The checks of each group, in their order.
void addLifecycleChecks(std::vector<Check>& checks);
void addBusChecks(std::vector<Check>& checks);
void addProcessingChecks(std::vector<Check>& checks);
void addStateChecks(std::vector<Check>& checks);
void addParameterChecks(std::vector<Check>& checks);

}  // namespace qvhost
