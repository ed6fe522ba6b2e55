/*
 * Turns lines of time, parameter and value into schedule events in two steps. parseAutomation
 * needs neither plug-in nor sample rate: it keeps a time as samples or as seconds, with the line
 * number for later messages. scheduleAutomation then looks up the parameter, normalizes the value
 * and turns seconds into a sample position. Both stop at the first bad line and name it as
 * source:line.
 */
#include "host/automation_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace qvhost {

namespace {
std::string at(const std::string& source, int line) { return source + ":" + std::to_string(line) + ": "; }

// "96000" or "1.5s"; false for anything else.
bool parseTime(const std::string& text, AutomationLine& out)
{
    // The trailing s alone selects seconds: "1.5s" gives 1.5, while "1.5" goes to the whole-number
    // branch.
    if (!text.empty() && text.back() == 's') {
        std::optional<double> seconds = parseNumber(text.substr(0, text.size() - 1));
        if (!seconds || *seconds < 0) return false;
        out.inSeconds = true;
        out.seconds = *seconds;
        return true;
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out.sample);
    // The number must take up the whole text: for "1.5" from_chars stops at the point, so ptr is
    // not end. "-5" parses and is refused by the sign test.
    return ec == std::errc() && ptr == end && !text.empty() && out.sample >= 0;
}
}  // namespace

AutomationText parseAutomation(std::istream& in, const std::string& source)
{
    AutomationText result;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // Cut before splitting, so that a line holding only a comment has no fields and is
        // skipped, though still counted.
        if (const std::size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::istringstream fields(raw);
        std::string time, parameter, value, extra;
        if (!(fields >> time)) continue;
        if (!(fields >> parameter >> value) || (fields >> extra)) {
            result.error = at(source, number) + "expected TIME PARAMETER VALUE, found \"" + raw + "\"";
            // Lines parsed before the bad one stay in the result, so callers must look at error
            // first.
            return result;
        }
        AutomationLine line;
        line.line = number;
        line.parameter = parameter;
        if (!parseTime(time, line)) {
            result.error = at(source, number) + "\"" + time +
                           "\" is not a time: give a whole sample number or seconds such as 1.5s";
            return result;
        }
        std::optional<double> plain = parseNumber(value);
        if (!plain) {
            result.error = at(source, number) + "\"" + value + "\" is not a number";
            return result;
        }
        line.plain = *plain;
        result.lines.push_back(line);
    }
    // getline stops in the same way at the end and on a failed read; only bad() tells them apart.
    if (in.bad()) result.error = source + ": read error";
    return result;
}

AutomationText readAutomationFile(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        AutomationText result;
        result.error = "cannot open automation file " + path;
        return result;
    }
    return parseAutomation(in, path);
}

std::string scheduleAutomation(const AutomationText& text, const std::string& source,
                               const std::vector<ParameterDescription>& parameters,
                               Steinberg_Vst_IEditController* controller, double sampleRate,
                               AutomationSchedule& schedule)
{
    for (const AutomationLine& line : text.lines) {
        const ParameterDescription* parameter = findParameter(parameters, line.parameter);
        if (parameter == nullptr)
            return at(source, line.line) + "unknown parameter \"" + line.parameter +
                   "\" (known: " + parameterNames(parameters) + ")";
        Conversion c = plainToNormalized(controller, *parameter, line.plain);
        if (!c.error.empty()) return at(source, line.line) + c.error;
        std::int64_t sample = line.sample;
        if (line.inSeconds) {
            // Rounded to the nearest sample: 0.0001 s at 44100 Hz is 4.41 and becomes 4.
            const double position = std::round(line.seconds * sampleRate);
            // Keeps the cast below within 64 bits, whose limit is about 9.22e18; written as a
            // negation so that NaN is refused too.
            if (!(position < 9.0e18)) return at(source, line.line) + "time is too far off";
            sample = static_cast<std::int64_t>(position);
        }
        // Events added before a later line fails stay in the schedule.
        schedule.add({sample, parameter->id, c.normalized});
    }
    return {};
}

}  // namespace qvhost
