// The parameters an edit controller lists, found by name and converted
// between the plain values a user types (Hz, semitones) and the normalized
// values that cross the host boundary.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

struct ParameterDescription {
    Steinberg_Vst_ParamID id = 0;
    std::string title;
    std::string shortTitle;
    std::string units;
    Steinberg_int32 stepCount = 0;
    double defaultNormalized = 0;
    Steinberg_int32 flags = 0;
};

std::vector<ParameterDescription> describeParameters(Steinberg_Vst_IEditController* controller);

// The plug-in's own text for a normalized value (without the units).
std::string valueText(Steinberg_Vst_IEditController* controller, Steinberg_Vst_ParamID id, double normalized);

// A parameter by its title or short title (letter case ignored) or by its id
// (decimal, or hexadecimal with 0x); null when none fits.
const ParameterDescription* findParameter(const std::vector<ParameterDescription>& parameters, const std::string& name);

// A number in the C locale; nothing for text that is not entirely a finite number.
std::optional<double> parseNumber(const std::string& text);

// A plain value converted with the controller; the error names the range
// (shown through the plug-in's value text) when the value lies outside it.
struct Conversion {
    double normalized = 0;
    std::string error;
};
Conversion plainToNormalized(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter,
                             double plain);

// What a user typed for a parameter: a number in its unit (as
// plainToNormalized), else for a stepped parameter the value text the
// controller shows for one of its steps (letter case ignored).
// `shown` is the text as an error message quotes it.
Conversion settingToNormalized(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter,
                               const std::string& text, const std::string& shown);

// The value texts of a stepped parameter's steps, in order; empty for a
// continuous one or one with more than `limit` steps.
std::vector<std::string> stepTexts(Steinberg_Vst_IEditController* controller, const ParameterDescription& parameter,
                                   int limit = 128);

// "Rate" or "Rate, Amount": the names a user may give.
std::string parameterNames(const std::vector<ParameterDescription>& parameters);

}  // namespace qvhost
