// Checks of the controller's parameters: descriptions, conversions between
// normalized and plain values, and the value text read back.
#include <cmath>
#include <set>

#include "host/checks/check.h"
#include "host/checks/check_support.h"
#include "host/text/result_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

// How far an unstepped parameter's normalized value may move in a conversion
// round trip or when set and read back: no more than rounding.
constexpr double kExact = 1e-9;

// Normalized values from 0 to 1 in steps of 0.05.
std::vector<double> grid()
{
    // Dividing a whole counter avoids the drift of adding 0.05 again and again; the 21 values
    // start at exactly 0 and end at exactly 1.
    std::vector<double> values;
    for (int i = 0; i <= 20; ++i) values.push_back(i / 20.0);
    return values;
}

// Ten to the minus the number of decimals the text shows, or 0 without a number.
double resolutionOf(const std::string& text)
{
    // "12.50 Hz" gives 0.01, "-3 dB" gives 1 and "Off" gives 0. Digits are counted from the first
    // point up to the first other character.
    const std::size_t dot = text.find('.');
    if (text.find_first_of("0123456789") == std::string::npos) return 0;
    int decimals = 0;
    if (dot != std::string::npos)
        for (std::size_t i = dot + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++decimals;
    return std::pow(10.0, -decimals);
}

CheckOutcome parameterConversions(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    Steinberg_Vst_IEditController* c = session.controller();
    const std::vector<ParameterDescription> parameters = describeParameters(c);
    // A list shorter than the controller's own count means that some index was refused.
    if (static_cast<Steinberg_int32>(parameters.size()) != c->lpVtbl->getParameterCount(c))
        return failed("getParameterInfo refuses an index below the parameter count");
    std::set<Steinberg_Vst_ParamID> ids;
    for (const ParameterDescription& p : parameters) {
        if (!ids.insert(p.id).second) return failed("parameter id " + std::to_string(p.id) + " is used twice");
        if (p.title.empty()) return failed("parameter " + std::to_string(p.id) + " has no title");
        // Written as a negated range so that a NaN default, which fails both comparisons, is
        // caught as well.
        if (!(p.defaultNormalized >= 0.0 && p.defaultNormalized <= 1.0))
            return failed(p.title + ": default " + std::to_string(p.defaultNormalized) + " lies outside 0 to 1");
        for (double n : grid()) {
            const double plain = c->lpVtbl->normalizedParamToPlain(c, p.id, n);
            const double back = c->lpVtbl->plainParamToNormalized(c, p.id, plain);
            // A stepped parameter may come back as another value of its step: with 3 steps, 0.35
            // may return as 1/3, since both are step 1. An unstepped one has to come back within
            // kExact, tighter than the default, as no saved state lies between.
            if (!sameSetting(c, p, back, n, kExact))
                return failed(p.title + ": normalized " + std::to_string(n) + " -> plain " + std::to_string(plain) +
                              " -> normalized " + std::to_string(back));
            if (Steinberg_tresult r = c->lpVtbl->setParamNormalized(c, p.id, n); r != Steinberg_kResultOk)
                return failed(p.title + ": setParamNormalized(" + std::to_string(n) + ") gives " + resultText(r));
            // Read back from the controller alone; no audio is processed, so this says nothing
            // about the processor.
            const double got = c->lpVtbl->getParamNormalized(c, p.id);
            if (!sameSetting(c, p, got, n, kExact))
                return failed(p.title + ": set to " + std::to_string(n) + ", reads back " + std::to_string(got));
        }
    }
    return passed();
}

CheckOutcome valueText(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    Steinberg_Vst_IEditController* c = session.controller();
    for (const ParameterDescription& p : describeParameters(c)) {
        for (double n : grid()) {
            // The qualified name reaches the host's text helper; without it, this check's own name
            // would hide that function.
            const std::string text = qvhost::valueText(c, p.id, n);
            if (text.empty() || text == "?") return failed(p.title + ": no value text for " + std::to_string(n));
            // The interface takes a pointer to writable characters, so the text needs a string of
            // its own that is not const.
            std::u16string typed = utf16FromUtf8(text);
            double read = -1;
            if (Steinberg_tresult r = c->lpVtbl->getParamValueByString(c, p.id, typed.data(), &read);
                r != Steinberg_kResultOk)
                return failed(p.title + ": its own text \"" + text + "\" is refused: " + resultText(r));
            // The same text again is enough, however far the two values lie apart, since the text
            // cannot show more.
            if (qvhost::valueText(c, p.id, read) == text) continue;
            const double shown = c->lpVtbl->normalizedParamToPlain(c, p.id, n);
            const double back = c->lpVtbl->normalizedParamToPlain(c, p.id, read);
            const double resolution = resolutionOf(text);
            // A shown value of 12.346 with the text "12.35" may read back as 12.35: the gap of
            // 0.004 is within 0.01. The factor and the last term leave room for floating-point
            // rounding, and a text without digits gets that last term alone. The negation makes a
            // NaN fail.
            if (!(std::fabs(back - shown) <= resolution * 1.0001 + 1e-12 * std::fabs(shown)))
                return failed(p.title + ": \"" + text + "\" (plain " + std::to_string(shown) + ") reads back as " +
                              std::to_string(back));
        }
    }
    return passed();
}

}  // namespace

void addParameterChecks(std::vector<Check>& checks)
{
    checks.push_back({"parameter-conversions", kRequired,
                      "parameters have distinct ids and titles; normalized and plain values convert back and forth "
                      "(stepped ones to their step)",
                      parameterConversions});
    // Recommended, so a text that does not read back gives a warning where a broken conversion
    // above gives a failure.
    checks.push_back({"value-text", kRecommended,
                      "each parameter's value text reads back to the value it shows, to its last digit", valueText});
}

}  // namespace qvhost
