/*
 * Takes a command from a bundle path to a running plug-in with its first parameter values set. The
 * module is loaded first, then a class is chosen from its factory, then an instance is opened;
 * scheduleSettings comes last because it needs the controller and parameter list that openInstance
 * leaves in OpenPlugin. Helpers that return bool hand back a message, while those that return int
 * have already printed it and give the exit code to pass on.
 */
#include "host/commands/command_support.h"

#include <filesystem>

#include "host/commands/exit_codes.h"
#include "host/text/message_text.h"
#include "host/formats/output_file.h"

namespace qvhost {

namespace {
// A plug-in's saved state is bytes or kilobytes; anything larger is no state file.
constexpr std::size_t kMaxStateBytes = 1 << 20;
}  // namespace

bool openModule(const std::string& bundle, std::shared_ptr<LoadedModule>& module, std::string& error)
{
    std::error_code ec;
    // With the error_code a path that is missing or cannot be examined counts as no folder instead
    // of throwing.
    if (!std::filesystem::is_directory(bundle, ec)) {
        error = "bundle " + bundle + " is not a folder";
        return false;
    }
    // The caller's pointer is replaced before the load is tried, so after a failed open it is not
    // null but holds a module that did not load. Go by the return value, not the pointer.
    module = std::make_shared<LoadedModule>();
    if (!module->open(bundle)) {
        error = module->error();
        return false;
    }
    return true;
}

bool openInstance(const std::shared_ptr<LoadedModule>& module, const PluginClass& pluginClass, OpenPlugin& plugin,
                  std::string& error)
{
    // The instance takes its share of the module before the session opens, so the plug-in's code
    // stays loaded for as long as the session can call into it.
    plugin.module = module;
    plugin.pluginClass = pluginClass;
    if (!plugin.session.open(plugin.pluginClass)) {
        error = plugin.session.error();
        return false;
    }
    plugin.parameters = describeParameters(plugin.session.controller());
    return true;
}

int chooseClassOrReport(const LoadedModule& module, const std::string& className, const char* command,
                        std::ostream& err, PluginClass& chosen)
{
    std::string error;
    bool usage = false;
    // usage stays false unless chooseAudioClass sets it, so a failure it does not mark is reported
    // as the module's, with exit code 1.
    if (chooseAudioClass(module.factory(), className, chosen, error, &usage)) return kExitSuccess;
    return usage ? reportUsageError(err, command, error) : reportError(err, command, error);
}

int openModuleAndClass(const std::string& bundle, const std::string& className, const char* command, std::ostream& err,
                       std::shared_ptr<LoadedModule>& module, PluginClass& chosen)
{
    std::string error;
    if (!openModule(bundle, module, error)) return reportError(err, command, error);
    return chooseClassOrReport(*module, className, command, err, chosen);
}

bool readStateFile(const std::string& path, std::string& bytes, std::string& error)
{
    if (readSmallFile(path, kMaxStateBytes, "a state file", bytes, error)) return true;
    error = "--state-in " + error;
    return false;
}

bool scheduleSettings(const std::vector<std::string>& settings, OpenPlugin& plugin, AutomationSchedule& schedule,
                      std::string& error)
{
    Steinberg_Vst_IEditController* controller = plugin.session.controller();
    for (const std::string& setting : settings) {
        // The first equals sign splits the setting: "Mode=a=b" gives the name "Mode" and the text
        // "a=b". "=5" is refused for want of a name, but "Rate=" goes on with an empty text for
        // the conversion to judge.
        const std::size_t equals = setting.find('=');
        const std::string shown = "--set " + shortened(setting);
        if (equals == std::string::npos || equals == 0) {
            error = shown + ": expected NAME=VALUE, for example Rate=5";
            return false;
        }
        const std::string name = setting.substr(0, equals);
        const std::string text = setting.substr(equals + 1);
        const ParameterDescription* parameter = findParameter(plugin.parameters, name);
        if (parameter == nullptr) {
            error = shown + ": unknown parameter " + quotedValue(name) +
                    " (known: " + parameterNames(plugin.parameters) + ")";
            return false;
        }
        Conversion c = settingToNormalized(controller, *parameter, text, quotedValue(text));
        if (!c.error.empty()) {
            error = shown + ": " + c.error;
            return false;
        }
        // The point reaches the processor when rendering starts, and the call below keeps the
        // controller in step. Settings are applied one by one, so those before a faulty one stay
        // in force when this returns false.
        schedule.add({0, parameter->id, c.normalized});
        controller->lpVtbl->setParamNormalized(controller, parameter->id, c.normalized);
    }
    return true;
}

namespace {
void report(std::ostream& err, const char* command, const char* kind, const std::string& message)
{
    err << "qvhost " << command << ": " << kind << ": " << printable(message) << "\n";
}
}  // namespace

int reportError(std::ostream& err, const char* command, const std::string& message)
{
    report(err, command, "error", message);
    return kExitFailure;
}

int reportUsageError(std::ostream& err, const char* command, const std::string& message)
{
    // The printed text is the same as for reportError; only the exit code tells a script that the
    // command line was at fault.
    report(err, command, "error", message);
    return kExitUsage;
}

void reportNote(std::ostream& err, const char* command, const std::string& message)
{
    report(err, command, "note", message);
}

}  // namespace qvhost
