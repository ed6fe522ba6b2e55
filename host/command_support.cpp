/*
 * Turns a bundle path into an opened plug-in and applies --set values to it. Opening goes in two
 * stages, module then instance, so that several instances can share one module; openPlugin runs
 * both. Functions that can fail return false and leave the message in error, which a command
 * passes to reportError for its exit code 1.
 */
#include "host/command_support.h"

#include <filesystem>

namespace qvhost {

bool openModule(const std::string& bundle, std::shared_ptr<LoadedModule>& module, std::string& error)
{
    // With an error code a missing or unreadable path counts as "not a folder" instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle, ec)) {
        error = "bundle " + bundle + " is not a folder";
        return false;
    }
    module = std::make_shared<LoadedModule>();
    if (!module->open(bundle)) {
        error = module->error();
        return false;
    }
    return true;
}

bool openInstance(const std::shared_ptr<LoadedModule>& module, const std::string& className, OpenPlugin& plugin,
                  std::string& error)
{
    // Shares ownership, so the module outlives the caller's own pointer, which in openPlugin is a
    // local.
    plugin.module = module;
    if (!chooseAudioClass(module->factory(), className, plugin.pluginClass, error)) return false;
    if (!plugin.session.open(plugin.pluginClass)) {
        error = plugin.session.error();
        return false;
    }
    plugin.parameters = describeParameters(plugin.session.controller());
    return true;
}

bool openPlugin(const std::string& bundle, const std::string& className, OpenPlugin& plugin, std::string& error)
{
    std::shared_ptr<LoadedModule> module;
    return openModule(bundle, module, error) && openInstance(module, className, plugin, error);
}

bool scheduleSettings(const std::vector<std::string>& settings, OpenPlugin& plugin, AutomationSchedule& schedule,
                      std::string& error)
{
    Steinberg_Vst_IEditController* controller = plugin.session.controller();
    for (const std::string& setting : settings) {
        const std::size_t equals = setting.find('=');
        // "=5" is refused, while "Rate=" passes with an empty value for the conversion to judge.
        if (equals == std::string::npos || equals == 0) {
            error = "--set " + setting + ": expected NAME=VALUE, for example Rate=5";
            return false;
        }
        const std::string name = setting.substr(0, equals);
        const std::string text = setting.substr(equals + 1);
        const ParameterDescription* parameter = findParameter(plugin.parameters, name);
        if (parameter == nullptr) {
            error = "--set " + setting + ": unknown parameter \"" + name +
                    "\" (known: " + parameterNames(plugin.parameters) + ")";
            return false;
        }
        Conversion c = settingToNormalized(controller, *parameter, text);
        if (!c.error.empty()) {
            error = "--set " + setting + ": " + c.error;
            return false;
        }
        // Scheduled at sample 0 for the processor and set on the controller as well, so both hold
        // the same value.
        schedule.add({0, parameter->id, c.normalized});
        controller->lpVtbl->setParamNormalized(controller, parameter->id, c.normalized);
    }
    return true;
}

int reportError(std::ostream& err, const char* command, const std::string& message)
{
    err << "qvhost " << command << ": error: " << message << "\n";
    return 1;
}

}  // namespace qvhost
