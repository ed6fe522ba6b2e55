/*
 * Reads automation points from text and puts them on a schedule in two stages. Parsing checks the
 * form of the lines and keeps each time as given, in samples or seconds. Scheduling then resolves
 * names, values and seconds, for which it needs the parameter list, the controller and the sample
 * rate. Both stages stop at the first bad line and report its number.
 */
#include "host/formats/automation_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/text/message_text.h"

namespace qvhost {

namespace {
// Longer lines are no automation points; reading stops there.
constexpr std::size_t kLongestLine = 4096;

// One line without its newline; false at the end. A line longer than
// kLongestLine comes back cut there, with `tooLong` set.
bool readLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    for (char c; in.get(c);) {
        if (c == '\n') return true;
        // The newline is tested first, so a line of exactly 4096 bytes passes and a 4097th byte
        // sets the flag.
        if (line.size() == kLongestLine) {
            tooLong = true;
            return true;
        }
        line += c;
    }
    // A last line without a newline still counts, and a final newline adds no empty line.
    return !line.empty();
}

std::string at(const std::string& source, int line) { return source + ":" + std::to_string(line) + ": "; }

// "96000" or "1.5s"; false for anything else.
bool parseTime(const std::string& text, AutomationLine& out)
{
    if (!text.empty() && text.back() == 's') {
        std::optional<double> seconds = parseNumber(text.substr(0, text.size() - 1));
        if (!seconds || *seconds < 0) return false;
        out.inSeconds = true;
        out.seconds = *seconds;
        return true;
    }
    const char* end = text.data() + text.size();
    // from_chars stops at the first character it cannot use, so 1.5 leaves ptr short of end and is
    // refused. -5 parses but fails the sign test, and a number beyond 64 bits sets ec.
    auto [ptr, ec] = std::from_chars(text.data(), end, out.sample);
    return ec == std::errc() && ptr == end && !text.empty() && out.sample >= 0;
}
}  // namespace

AutomationText parseAutomation(std::istream& in, const std::string& source)
{
    AutomationText result;
    std::string raw;
    int number = 1;
    for (bool tooLong = false; readLine(in, raw, tooLong); ++number) {
        if (tooLong) {
            result.error = at(source, number) + "the line is longer than " + std::to_string(kLongestLine) +
                           " bytes: expected TIME PARAMETER VALUE";
            return result;
        }
        if (const std::size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        // Splitting at white space also drops the carriage return of a CR LF ending, which binary
        // reading leaves in place.
        std::istringstream fields(raw);
        std::string time, parameter, value, extra;
        // A blank or comment line is skipped, yet ++number still runs, so later messages keep the
        // file's own numbering.
        if (!(fields >> time)) continue;
        if (!(fields >> parameter >> value) || (fields >> extra)) {
            result.error = at(source, number) + "expected TIME PARAMETER VALUE, found " + quotedValue(raw, 120);
            return result;
        }
        AutomationLine line;
        line.line = number;
        line.parameter = parameter;
        if (!parseTime(time, line)) {
            result.error = at(source, number) + quotedValue(time) +
                           " is not a time: give a whole sample number or seconds such as 1.5s";
            return result;
        }
        std::optional<double> plain = parseNumber(value);
        if (!plain) {
            result.error = at(source, number) + quotedValue(value) + " is not a number";
            return result;
        }
        line.plain = *plain;
        result.lines.push_back(line);
    }
    // End of file ends the loop too; bad() singles out a failed read. Points read before an error
    // stay in lines, so error must be looked at first.
    if (in.bad()) result.error = at(source, number) + "cannot read the file";
    return result;
}

AutomationText readAutomationFile(const std::string& path)
{
    AutomationText result;
    // On POSIX systems a folder can be opened for reading and fails only at the first read, so it
    // is caught beforehand.
    if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
        result.error = "automation file " + path + " is a folder; expected a text file of TIME PARAMETER VALUE lines";
        return result;
    }
    // Binary, so that Windows reads the bytes as they are, as everywhere else.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open automation file " + path + ": " + std::strerror(errno);
        return result;
    }
    return parseAutomation(in, path);
}

std::string scheduleAutomation(const AutomationText& text, const std::string& source,
                               const std::vector<ParameterDescription>& parameters,
                               Steinberg_Vst_IEditController* controller, double sampleRate,
                               AutomationSchedule& schedule)
{
    // An error return leaves the points of earlier lines in schedule.
    for (const AutomationLine& line : text.lines) {
        const ParameterDescription* parameter = findParameter(parameters, line.parameter);
        if (parameter == nullptr)
            return at(source, line.line) + "unknown parameter " + quotedValue(line.parameter) +
                   " (known: " + parameterNames(parameters) + ")";
        Conversion c = plainToNormalized(controller, *parameter, line.plain);
        if (!c.error.empty()) return at(source, line.line) + c.error;
        std::int64_t sample = line.sample;
        if (line.inSeconds) {
            // For example, 1.5 s at 44100 Hz is sample 66150.
            const double position = std::round(line.seconds * sampleRate);
            // Casting a double outside the 64-bit range is undefined; 9.0e18 lies below the limit
            // of about 9.22e18, and the negated test also turns away NaN.
            if (!(position < 9.0e18)) return at(source, line.line) + "time is too far off";
            sample = static_cast<std::int64_t>(position);
        }
        schedule.add({sample, parameter->id, c.normalized});
    }
    return {};
}

}  // namespace qvhost
