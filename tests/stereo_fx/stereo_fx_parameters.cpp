/*
 * Converts parameter values between normalized, plain and text form, driven by one constant table
 * of rows. The step count of a row picks the path: 0 scales continuously, anything else snaps to
 * whole steps. Typed text goes through both conversions, so it ends on a value the parameter can
 * really take. There is no mutable state, so any thread may call in.
 */
#include "tests/stereo_fx/stereo_fx_parameters.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stereofx {

namespace {

// Rows are indexed directly by ParameterIndex and must keep its order. The Delay's default, 5 / 8,
// is step 5, or 250 ms.
constexpr ParameterRow kRows[kParameterCount] = {
    {100, "Level", "Lvl", "%", 0, 0.5, Steinberg_Vst_kCanAutomate},
    {101, "Bypass", "Byp", "", 1, 0.0, Steinberg_Vst_kCanAutomate | Steinberg_Vst_kIsBypass},
    {102, "Delay", "Dly", "ms", kDelaySteps, 5.0 / kDelaySteps, Steinberg_Vst_kCanAutomate},
    {103, "Shape", "Shp", "", 2, 0.0, Steinberg_Vst_kCanAutomate | Steinberg_Vst_kIsList},
    {110, "Mod Wheel", "Mod", "", 0, 0.0, Steinberg_Vst_kCanAutomate | Steinberg_Vst_kIsHidden},
};

constexpr const char* kShapeNames[] = {"Clean", "Soft", "Hard"};
// In percent, so the default Level of 0.5 is 100.
constexpr double kMaxLevel = 200.0;

bool sameWord(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // Equal only when both words end together; a mere beginning such as "So" does not match
    // "Soft".
    return *a == *b;
}

bool number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    // The whole text must be a number: empty text and "12 ms" both fail.
    return end != text && *end == 0;
}

double clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

}  // namespace

const ParameterRow& parameterRow(std::size_t index) { return kRows[index]; }

std::size_t parameterIndexOf(Steinberg_Vst_ParamID id)
{
    for (std::size_t i = 0; i < kParameterCount; ++i)
        if (kRows[i].id == id) return i;
    return kParameterCount;
}

bool offered(const Flavour& flavour, std::size_t index)
{
    if (index == kDelay) return flavour.delays;
    if (index == kModWheel) return flavour.midiMapped;
    return index < kParameterCount;
}

std::size_t offeredIndexOf(const Flavour& flavour, Steinberg_Vst_ParamID id)
{
    const std::size_t i = parameterIndexOf(id);
    return i < kParameterCount && offered(flavour, i) ? i : kParameterCount;
}

double toPlain(std::size_t index, double normalized)
{
    const double n = clamp01(normalized);
    const Steinberg_int32 steps = kRows[index].stepCount;
    if (steps == 0) return index == kModWheel ? n : n * kMaxLevel;
    // The Delay has 9 equal ranges for steps 0 to 8: 0.5 * 9 = 4.5 gives step 4. At exactly 1.0
    // the product is 9, which the next line brings back to 8.
    double step = static_cast<double>(static_cast<int>(n * (steps + 1)));
    if (step > steps) step = steps;
    return index == kDelay ? step * kDelayStepMs : step;
}

double toNormalized(std::size_t index, double plain)
{
    const Steinberg_int32 steps = kRows[index].stepCount;
    if (steps == 0) return clamp01(index == kModWheel ? plain : plain / kMaxLevel);
    // Plain values between steps are not rounded here: 230 ms is 4.6 steps and gives 0.575.
    const double step = index == kDelay ? plain / kDelayStepMs : plain;
    return clamp01(step / steps);
}

void valueText(std::size_t index, double plain, char* text, std::size_t size)
{
    switch (index) {
        case kLevel:
            std::snprintf(text, size, "%.1f", plain);
            break;
        case kBypass:
            std::snprintf(text, size, "%s", plain >= 0.5 ? "On" : "Off");
            break;
        case kDelay:
            std::snprintf(text, size, "%d", static_cast<int>(plain));
            break;
        case kModWheel:
            std::snprintf(text, size, "%.3f", plain);
            break;
        default:
            std::snprintf(text, size, "%s", kShapeNames[static_cast<int>(plain) % 3]);
            break;
    }
}

bool parseText(std::size_t index, const char* text, double& plain)
{
    // A text that is no shape name falls through to the number, so "1" also means Soft.
    if (index == kShape)
        for (int i = 0; i < 3; ++i)
            if (sameWord(text, kShapeNames[i])) {
                plain = i;
                return true;
            }
    if (!number(text, plain)) return false;
    // The round trip clamps and snaps: a Level of 250 becomes 200, a Delay of 230 becomes 250.
    plain = toPlain(index, toNormalized(index, plain));
    return true;
}

}  // namespace stereofx
