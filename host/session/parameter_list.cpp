/*
 * Reads a controller's parameters into plain descriptions and turns what a user typed into
 * normalized values. findParameter picks the parameter from the described list, then
 * settingToNormalized tries the text as a number and after that as one of the step texts. Numbers
 * go through plainToNormalized, which asks the controller for the mapping and checks the range.
 * Failures come back as a message in the Conversion's error.
 */
#include "host/session/parameter_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>

#include "host/session/plugin_call.h"
#include "host/session/plugin_session.h"
#include "host/text/ascii_case.h"
#include "host/text/message_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

std::optional<Steinberg_Vst_ParamID> parseId(const std::string& text)
{
    int base = 10;
    std::string digits = text;
    // "0x1F" is read as 31. The prefix is cut off because from_chars does not accept one, even in
    // base 16.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    Steinberg_Vst_ParamID id = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, id, base);
    // The whole text must be used up: "12a" stops at the letter and is refused, as is a number too
    // large for the id type.
    if (ec != std::errc() || ptr != end || digits.empty()) return std::nullopt;
    return id;
}
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Whether a value text reads as `value`, to the digits it shows.
bool showsValue(const std::string& text, double value)
{
    // For "-6.02 dB" the number ends after 5 characters and shows 2 decimals, so a value within
    // 0.005 matches: -6.0206 does. Without a decimal point the tolerance is 0.5. The tiny relative
    // term absorbs rounding in large values.
    double read = 0;
    const char* begin = text.data();
    const auto [end, ec] = std::from_chars(begin, begin + text.size(), read);
    if (ec != std::errc()) return false;
    const std::size_t length = static_cast<std::size_t>(end - begin);
    const std::size_t dot = text.find('.');
    const std::size_t digits = dot < length ? length - dot - 1 : 0;
    return std::fabs(read - value) <= 0.5 * std::pow(10.0, -static_cast<double>(digits)) + 1e-12 * std::fabs(value);
}

}  // namespace

std::vector<ParameterDescription> describeParameters(Steinberg_Vst_IEditController* controller)
{
    std::vector<ParameterDescription> out;
    PluginCall call("getParameterInfo");
    // A session refuses counts past the limit; a controller asked directly is read no further.
    const Steinberg_int32 count = std::min(controller->lpVtbl->getParameterCount(controller), kMaxParameters);
    // A negative count would become a huge size_t, so it is raised to 0; the loop then does not
    // run.
    out.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (Steinberg_int32 i = 0; i < count; ++i) {
        Steinberg_Vst_ParameterInfo info{};
        // Entries the controller refuses are skipped, so a position in the result need not be the
        // controller's index. Use the id to address a parameter.
        if (controller->lpVtbl->getParameterInfo(controller, i, &info) != Steinberg_kResultOk) continue;
        out.push_back({info.id, utf8FromUtf16(info.title), utf8FromUtf16(info.shortTitle), utf8FromUtf16(info.units),
                       info.stepCount, info.defaultNormalizedValue, info.flags});
    }
    return out;
}

std::string valueText(Steinberg_Vst_IEditController* controller, Steinberg_Vst_ParamID id, double normalized)
{
    Steinberg_Vst_String128 text{};
    PluginCall call("getParamStringByValue");
    if (controller->lpVtbl->getParamStringByValue(controller, id, normalized, text) != Steinberg_kResultOk) return "?";
    return utf8FromUtf16(text);
}

const ParameterDescription* findParameter(const std::vector<ParameterDescription>& parameters, const std::string& name)
{
    // Names go before ids: a parameter titled "7" is found ahead of the one whose id is 7. Where
    // several share a title the first wins. The pointer returned points into the caller's vector
    // and lasts only as long as that stays unchanged.
    for (const ParameterDescription& p : parameters)
        if (sameIgnoringCase(p.title, name) || sameIgnoringCase(p.shortTitle, name)) return &p;
    if (auto id = parseId(name))
        for (const ParameterDescription& p : parameters)
            if (p.id == *id) return &p;
    return nullptr;
}

std::optional<double> parseNumber(const std::string& text)
{
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a minus sign but no plus, so a leading plus is skipped here.
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars also reads "inf" and "nan"; the isfinite test turns them away.
    if (ec != std::errc() || ptr != end || begin == end || !std::isfinite(value)) return std::nullopt;
    return value;
}

Conversion plainToNormalized(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter,
                             double plain)
{
    // The range is checked on the plain side as well: a mapping may fold
    // values outside it onto an end (a logarithm has no value at 0).
    const double lo = controller->lpVtbl->normalizedParamToPlain(controller, parameter.id, 0.0);
    const double hi = controller->lpVtbl->normalizedParamToPlain(controller, parameter.id, 1.0);
    // Allows for rounding at the ends: a range of 20 to 20000 gets a slack of about 0.00002. fmin
    // and fmax below let the range run downwards, with the larger plain value at normalized 0.
    const double slack = 1e-9 * std::fabs(hi - lo);
    Conversion c;
    c.normalized = controller->lpVtbl->plainParamToNormalized(controller, parameter.id, plain);
    const bool inside = plain >= std::fmin(lo, hi) - slack && plain <= std::fmax(lo, hi) + slack &&
                        c.normalized >= -1e-9 && c.normalized <= 1.0 + 1e-9;
    if (!inside) {
        const std::string units = parameter.units.empty() ? "" : " " + parameter.units;
        const std::string shownLo = valueText(controller, parameter.id, 0.0);
        const std::string shownHi = valueText(controller, parameter.id, 1.0);
        c.error = "value " + number(plain) + units + " is outside the range of " + parameter.title + ": ";
        // The texts name the range where they show the plain values; a
        // controller whose plain value is the normalized one shows others.
        if (showsValue(shownLo, lo) && showsValue(shownHi, hi))
            c.error += shownLo + " to " + shownHi + units;
        else
            c.error += "its controller's plain values run from " + number(lo) + " to " + number(hi) + " (shown as " +
                       shownLo + " to " + shownHi + units + ")";
    }
    // The result is brought into 0 to 1 even when an error is set, so callers must look at the
    // error and not at the number to detect a bad value.
    c.normalized = std::fmin(std::fmax(c.normalized, 0.0), 1.0);
    return c;
}

std::vector<std::string> stepTexts(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter,
                                   int limit)
{
    std::vector<std::string> texts;
    // Continuous parameters (step count 0) and those with more steps than the limit give an empty
    // list.
    if (parameter.stepCount <= 0 || parameter.stepCount > limit) return texts;
    // A step count of 3 means four values, at 0, 1/3, 2/3 and 1, hence the inclusive bound.
    for (Steinberg_int32 k = 0; k <= parameter.stepCount; ++k)
        texts.push_back(valueText(controller, parameter.id, static_cast<double>(k) / parameter.stepCount));
    return texts;
}

Conversion settingToNormalized(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter,
                               const std::string& text, const std::string& shown)
{
    // Numbers take precedence: "2" is a plain value even if a step is also shown as "2".
    if (const std::optional<double> plain = parseNumber(text)) return plainToNormalized(controller, parameter, *plain);
    // Controllers may read any text as some number (garbage as 0): only the
    // texts the controller itself shows for the steps are taken.
    Conversion c;
    const std::vector<std::string> texts = stepTexts(controller, parameter);
    for (std::size_t k = 0; k < texts.size(); ++k)
        if (sameIgnoringCase(texts[k], text)) {
            // Dividing by stepCount is sound here, since stepTexts returns texts only when it is
            // above 0. The third of four texts gives 2/3, the same value its text was asked for
            // with.
            c.normalized = static_cast<double>(k) / parameter.stepCount;
            return c;
        }
    c.error = shown + " is not a number";
    if (!texts.empty()) c.error += " or a value of " + parameter.title + " (" + joined(texts) + ")";
    return c;
}

std::string parameterNames(const std::vector<ParameterDescription>& parameters)
{
    std::vector<std::string> titles;
    for (const ParameterDescription& p : parameters) titles.push_back(p.title);
    return joined(titles);
}

}  // namespace qvhost
