#include "params/parameters.h"

#include <bit>
#include <cmath>

namespace {

template <std::size_t N>
constexpr void setText(Steinberg_Vst_String128& field, const char16_t (&text)[N])
{
    static_assert(N <= 128);
    for (std::size_t i = 0; i < N; ++i) field[i] = text[i];
}

template <std::size_t T, std::size_t U>
constexpr Steinberg_Vst_ParameterInfo describe(Steinberg_Vst_ParamID id, const char16_t (&title)[T],
                                               const char16_t (&units)[U], double defaultNormalized)
{
    Steinberg_Vst_ParameterInfo info{};  // strings zero-filled behind the text
    info.id = id;
    setText(info.title, title);
    setText(info.shortTitle, title);
    setText(info.units, units);
    info.stepCount = 0;
    info.defaultNormalizedValue = defaultNormalized;
    info.unitId = Steinberg_Vst_kRootUnitId;
    info.flags = Steinberg_Vst_kCanAutomate;
    return info;
}

// Rate's stored default: 3 Hz in normalized form, a constant rather than
// computed (the computed value differs in the last bit).
constexpr double kRateDefaultNormalized = std::bit_cast<double>(0x3FDE8927964FD5FBull);
constexpr double kLn10 = std::bit_cast<double>(0x40026BB1BBB55516ull);

}  // namespace

constexpr Steinberg_Vst_ParameterInfo parameterInfo[kParameterCount] = {
    describe(kRateParamId, u"Rate", u"Hz", kRateDefaultNormalized),
    describe(kAmountParamId, u"Amount", u"semi", 0.0),
};

constexpr parameterData parameterInData[kParameterCount] = {
    {.index = 0, .min = 1.0, .max = 10.0, .def = 3.0, .flags = kParameterExponential, .mapFactor = kLn10},
    {.index = 1, .min = 0.0, .max = 2.0, .def = 0.0, .flags = 0, .mapFactor = 0.0},
};

namespace {

// The tables' invariants, checked where the tables are written. Raising
// kParameterCount without a row in each table leaves that row zero-filled,
// which fails here instead of running.
consteval bool everyRecordHasItsRange()
{
    for (const parameterData& r : parameterInData) {
        if (!(r.min < r.max) || r.def < r.min || r.def > r.max) return false;
        if ((r.flags & kParameterExponential) != 0 && !(r.min > 0.0 && r.mapFactor > 0.0)) return false;
    }
    return true;
}
static_assert(everyRecordHasItsRange(), "a parameterInData row is missing or out of order");

consteval bool infoAndDataIndicesMeet()
{
    for (std::size_t d = 0; d < kParameterCount; ++d) {
        const std::size_t info = parameterInData[d].index;
        if (info >= kParameterCount || parameterInfoToDataIndex[info] != d) return false;
    }
    return true;
}
static_assert(infoAndDataIndicesMeet(), "parameterInfoToDataIndex must lead each record's index back to it");

consteval bool everyInfoTitledWithItsOwnId()
{
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        if (parameterInfo[i].title[0] == 0) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (parameterInfo[j].id == parameterInfo[i].id) return false;
    }
    return true;
}
static_assert(everyInfoTitledWithItsOwnId(), "a parameterInfo row is missing or repeats an id");

}  // namespace

std::size_t parameterIndexOfId(Steinberg_Vst_ParamID id)
{
    for (std::size_t i = 0; i < kParameterCount; ++i)
        if (parameterInfo[i].id == id) return i;
    return kParameterNotFound;
}

std::size_t parameterDataIndexOfId(Steinberg_Vst_ParamID id)
{
    const std::size_t info = parameterIndexOfId(id);
    return info == kParameterNotFound ? kParameterNotFound : parameterInfoToDataIndex[info];
}

const parameterData* parameterDataOfId(Steinberg_Vst_ParamID id)
{
    const std::size_t data = parameterDataIndexOfId(id);
    return data == kParameterNotFound ? nullptr : &parameterInData[data];
}

double parameterToPlain(const parameterData& p, double normalized)
{
    if (p.flags & kParameterExponential) return std::exp(normalized * p.mapFactor) * p.min;
    return normalized * (p.max - p.min) + p.min;
}

double parameterToNormalized(const parameterData& p, double plain)
{
    if (p.flags & kParameterExponential) {
        // No logarithm for 0, negatives or NaN: answer the bottom of the range
        // (a typed "0" or a text without digits selects the minimum).
        if (!(plain > 0.0)) return 0.0;
        return std::log(plain / p.min) / p.mapFactor;
    }
    return (plain - p.min) / (p.max - p.min);
}

namespace {

// Halves away from zero, truncated to 32 bits. Sums outside the 32-bit range
// saturate to its ends; NaN passes through for the clamp to catch.
double roundToInteger(double value)
{
    const double sum = value + (value >= 0.0 ? 0.5 : -0.5);
    if (sum >= 2147483648.0) return 2147483647.0;
    if (sum <= -2147483649.0) return -2147483648.0;
    if (sum != sum) return sum;
    return static_cast<double>(static_cast<std::int32_t>(sum));
}

}  // namespace

double parameterAdjustPlain(const parameterData& p, double plain)
{
    double value = plain;
    if (p.flags & kParameterTwoState)
        value = value >= 0.5 ? 1.0 : 0.0;
    else if (p.flags & kParameterInteger)
        value = roundToInteger(value);

    // A NaN fails the first comparison and lands on min, so no NaN is ever
    // stored, told to the engine or written into a saved state.
    if (!(value >= p.min)) return p.min;
    if (value > p.max) return p.max;
    return value;
}
