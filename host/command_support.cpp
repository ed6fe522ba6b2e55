#include "host/command_support.h"

#include <filesystem>

#include "host/exit_codes.h"
#include "host/message_text.h"

namespace qvhost {

bool openPlugin(const std::string& bundle, OpenPlugin& plugin, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle, ec)) {
        error = "bundle " + bundle + " is not a folder";
        return false;
    }
    if (!plugin.module.open(bundle)) {
        error = plugin.module.error();
        return false;
    }
    if (!plugin.session.open(plugin.module.factory())) {
        error = plugin.session.error();
        return false;
    }
    plugin.parameters = describeParameters(plugin.session.controller());
    return true;
}

bool scheduleSettings(const std::vector<std::string>& settings, OpenPlugin& plugin, AutomationSchedule& schedule,
                      std::string& error)
{
    Steinberg_Vst_IEditController* controller = plugin.session.controller();
    for (const std::string& setting : settings) {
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
        const std::optional<double> plain = parseNumber(text);
        if (!plain) {
            error = shown + ": " + quotedValue(text) + " is not a number";
            return false;
        }
        Conversion c = plainToNormalized(controller, *parameter, *plain);
        if (!c.error.empty()) {
            error = shown + ": " + c.error;
            return false;
        }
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
    report(err, command, "error", message);
    return kExitUsage;
}

void reportNote(std::ostream& err, const char* command, const std::string& message)
{
    report(err, command, "note", message);
}

}  // namespace qvhost
