#include "params/value_text.h"

#include <bit>
#include <cstdint>

namespace {

// 0.1 * 0.1 in double, one unit in the last place above the double nearest 0.01.
constexpr double kHundredth = 0.1 * 0.1;
static_assert(std::bit_cast<std::uint64_t>(kHundredth) == 0x3F847AE147AE147Cull);

// A String128 ends in ".", two decimals and the terminator behind the
// integer digits.
constexpr int kTextUnits = 128;
constexpr int kIntegerDigitsFit = kTextUnits - 4;

// Appends units to a text, tracking how many are used.
struct TextWriter {
    Steinberg_Vst_TChar* units;
    int used = 0;

    void put(char16_t unit) { units[used++] = unit; }
    void put(const char16_t* word)
    {
        while (*word != 0) put(*word++);
    }
    void end() { units[used] = 0; }
};

// A quotient truncated toward zero to a digit. Far above 1e22 the place
// values are no longer exact powers of ten and a quotient can stray out of
// 0..9; it is kept to a digit so the text stays a number.
int digitOf(double quotient)
{
    if (!(quotient >= 1.0)) return 0;
    if (quotient >= 9.0) return 9;
    return static_cast<int>(quotient);
}

char16_t digitUnit(int digit) { return static_cast<char16_t>(u'0' + digit); }

bool isDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

void valueTextFromPlain(double plain, Steinberg_Vst_TChar* string)
{
    TextWriter text{string};
    double v = plain;
    if (v != v) {
        text.put(u"nan");
        text.end();
        return;
    }
    if (v < 0.0) {
        text.put(u'-');
        v = -v;
    }

    if (v < 1.0) {
        text.put(u'0');
    } else {
        // Place value of the leading digit. The count stops the search for
        // +infinity, which every power of ten stays below.
        const int fit = kIntegerDigitsFit - text.used;
        double p = 1.0;
        int digits = 0;
        while (v >= p && digits <= fit) {
            p = p * 10.0;
            ++digits;
        }
        if (digits > fit) {
            text.put(u"inf");
            text.end();
            return;
        }
        p = p * 0.1;
        bool leading = true;
        for (int place = 0; p >= 1.0 && place < digits; ++place) {
            const int digit = digitOf(v / p);
            // From 1e22 up the search can overshoot by one place: no integer
            // part starts with a 0.
            if (!(leading && digit == 0 && place + 1 < digits)) {
                text.put(digitUnit(digit));
                leading = false;
            }
            v = v - static_cast<double>(digit) * p;
            p = p * 0.1;
        }
    }

    text.put(u'.');
    const int tenths = digitOf(v / 0.1);
    text.put(digitUnit(tenths));
    v = v - static_cast<double>(tenths) * 0.1;
    text.put(digitUnit(digitOf(v / kHundredth)));
    text.end();
}

void plainFromValueText(const Steinberg_Vst_TChar* string, double* value)
{
    const Steinberg_Vst_TChar* unit = string;
    const bool negative = *unit == u'-';
    if (negative) ++unit;

    double v = 0.0;
    for (; isDigit(*unit); ++unit) v = v * 10.0 + static_cast<double>(*unit - u'0');
    if (*unit == u'.') {
        ++unit;
        double place = 1.0;
        for (; isDigit(*unit); ++unit) {
            place = place * 0.1;
            v = v + static_cast<double>(*unit - u'0') * place;
        }
    }
    *value = negative ? -v : v;
}
