// What the commands share: the bundle opened with a session, NAME=VALUE
// settings turned into points at the start, and error reporting.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/session/automation_schedule.h"
#include "host/session/module_loader.h"
#include "host/session/parameter_list.h"
#include "host/session/plugin_session.h"

namespace qvhost {

// The module (shared by the instances of a batch) and one plug-in instance,
// closed in the right order.
struct OpenPlugin {
    std::shared_ptr<LoadedModule> module;
    PluginClass pluginClass;
    PluginSession session;  // destroyed before the module
    std::vector<ParameterDescription> parameters;
    ~OpenPlugin() { session.close(); }
};

// Loads the bundle; false with error.
bool openModule(const std::string& bundle, std::shared_ptr<LoadedModule>& module, std::string& error);
// An instance of `pluginClass` started in a session; false with error.
bool openInstance(const std::shared_ptr<LoadedModule>& module, const PluginClass& pluginClass, OpenPlugin& plugin,
                  std::string& error);
// The audio class that --class (empty: the only one) names, or the exit code
// of the error reported on `err` (2 for the command line, 1 for the module).
int chooseClassOrReport(const LoadedModule& module, const std::string& className, const char* command,
                        std::ostream& err, PluginClass& chosen);
// The bundle loaded and its class chosen as chooseClassOrReport does, or the
// exit code of the error reported.
int openModuleAndClass(const std::string& bundle, const std::string& className, const char* command, std::ostream& err,
                       std::shared_ptr<LoadedModule>& module, PluginClass& chosen);

// The --state-in file's bytes; false with an error that names the option.
bool readStateFile(const std::string& path, std::string& bytes, std::string& error);

// "--set NAME=VALUE" values (in the parameter's unit, or one of its value
// texts) as points at sample 0, and the same values
// given to the controller; false with error naming the setting.
bool scheduleSettings(const std::vector<std::string>& settings, OpenPlugin& plugin, AutomationSchedule& schedule,
                      std::string& error);

// "qvhost CMD: error: MESSAGE" on `err`, control characters escaped; each
// returns its exit code (host/commands/exit_codes.h): reportError 1 for a failure,
// reportUsageError 2 for a command line that is wrong.
int reportError(std::ostream& err, const char* command, const std::string& message);
int reportUsageError(std::ostream& err, const char* command, const std::string& message);

// "qvhost CMD: note: MESSAGE", escaped the same way.
void reportNote(std::ostream& err, const char* command, const std::string& message);

}  // namespace qvhost
