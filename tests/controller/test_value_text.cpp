// Parameter values as text and typed text read back, through the controller
// and through the exported decimal reader.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "tests/controller/controller_fixture.h"

using namespace qvtest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

QvTCharToDFn exportedReader() { return reinterpret_cast<QvTCharToDFn>(module().symbol("TCharToD")); }

class ValueText : public ControllerTest {
protected:
    // The text shown for a normalized value; the units behind the
    // terminator must keep their marker.
    std::string show(Steinberg_Vst_ParamID id, double normalized)
    {
        auto text = marked<Text128>();
        EXPECT_EQ(vt->getParamStringByValue(ec, id, normalized, text.units), Steinberg_kResultOk);
        std::size_t end = 0;
        while (end < 128 && text.units[end] != 0) ++end;
        if (end == 128) {
            ADD_FAILURE() << "no terminator within 128 units for " << doubleWithBits(normalized);
            return {};
        }
        EXPECT_TRUE(untouched(text, (end + 1) * sizeof(char16_t))) << "units behind the terminator written";
        return ascii(text.units);
    }
    double read(Steinberg_Vst_ParamID id, const std::string& text)
    {
        std::u16string units = utf16(text);
        double normalized = -123.0;
        EXPECT_EQ(vt->getParamValueByString(ec, id, units.data(), &normalized), Steinberg_kResultOk) << text;
        return normalized;
    }
};

struct ShowRow {
    const char* what;
    Steinberg_Vst_ParamID id;
    double normalized;
    const char* text;
};

// Text of a plain value of Amount, which maps plain = 2 x normalized exactly.
double amountShowing(double plain) { return plain / 2.0; }

// True for the written form: optional "-", digits, ".", two digits.
bool writtenForm(const std::string& text)
{
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > digitsFrom && text.size() == i + 3 && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9' &&
           text[i + 2] >= '0' && text[i + 2] <= '9';
}

}  // namespace

TEST_F(ValueText, WorkedExamplesShowTruncatedDecimals)
{
    const ShowRow rows[] = {
        {"Rate 0", kRateId, 0.0, "1.00"},
        {"Rate 3 Hz as getParamNormalized gives it", kRateId, 0.47712125471966244, "3.00"},
        {"Rate stored default, plain 2.9999999999999996", kRateId, 0.4771212547196623, "2.99"},
        {"Rate 0.5", kRateId, 0.5, "3.16"},
        {"Rate 5 Hz, plain 4.999999999999999", kRateId, 0.6989700043360187, "4.99"},
        {"Rate 1: two integer digits", kRateId, 1.0, "10.00"},
        {"Amount 0", kAmountId, 0.0, "0.00"},
        {"Amount 0.15, plain 0.3", kAmountId, 0.15, "0.29"},
        {"Amount 0.25", kAmountId, 0.25, "0.50"},
        {"Amount 0.625, plain 1.25", kAmountId, 0.625, "1.24"},
        {"Amount 0.025, plain 0.05: the divisor lies a hair above 0.01", kAmountId, 0.025, "0.04"},
        {"Amount 1", kAmountId, 1.0, "2.00"},
        {"Amount -0.25", kAmountId, -0.25, "-0.50"},
        {"Amount 1.5, outside the range", kAmountId, 1.5, "3.00"},
        {"Amount -0.0 shows no sign", kAmountId, -0.0, "0.00"},
        {"Amount a hair below zero", kAmountId, -1e-9, "-0.00"},
    };
    for (const ShowRow& row : rows) EXPECT_EQ(show(row.id, row.normalized), row.text) << row.what;
}

TEST_F(ValueText, PowersOfTenUpTo1e22AreExact)
{
    std::string digits = "1";
    for (int k = 0; k <= 22; ++k, digits += '0') {
        double plain = 1.0;
        for (int i = 0; i < k; ++i) plain *= 10.0;
        EXPECT_EQ(show(kAmountId, amountShowing(plain)), digits + ".00") << "10^" << k;
    }
}

TEST_F(ValueText, ValuesTheTextCannotHoldEndWithinTheField)
{
    // Not finite, or more integer digits than fit before ".", two decimals
    // and the terminator: "inf" with its sign, "nan" for NaN.
    const ShowRow rows[] = {
        {"NaN", kAmountId, kNaN, "nan"},
        {"Rate NaN", kRateId, kNaN, "nan"},
        {"+infinity", kAmountId, kInf, "inf"},
        {"-infinity", kAmountId, -kInf, "-inf"},
        {"Rate +infinity", kRateId, kInf, "inf"},
        {"Rate -infinity: plain 0", kRateId, -kInf, "0.00"},
        {"1e300", kAmountId, amountShowing(1e300), "inf"},
        {"Rate 10^300", kRateId, 300.0, "inf"},
        {"the largest double", kAmountId, amountShowing(DBL_MAX), "inf"},
        {"minus the largest double", kAmountId, amountShowing(-DBL_MAX), "-inf"},
        {"125 integer digits", kAmountId, amountShowing(2e124), "inf"},
        {"124 integer digits after a sign", kAmountId, amountShowing(-2e123), "-inf"},
    };
    for (const ShowRow& row : rows) EXPECT_EQ(show(row.id, row.normalized), row.text) << row.what;

    // The longest texts that still fit: 127 units and the terminator.
    struct Longest {
        double plain;
        const char* leading;
    };
    for (const Longest& row : {Longest{9.99e123, "99899999999999"}, Longest{-9.99e122, "-99899999999999"}}) {
        const std::string text = show(kAmountId, amountShowing(row.plain));
        EXPECT_EQ(text.size(), 127u) << text;
        EXPECT_TRUE(writtenForm(text)) << text;
        EXPECT_EQ(text.rfind(row.leading, 0), 0u) << text;
    }
    // From 1e22 up the place values are no longer exact, but every text is
    // still a number of the written form, without a leading 0.
    for (double plain = 1e22; plain < 1e124; plain *= 7.3) {
        const std::string text = show(kAmountId, amountShowing(plain));
        EXPECT_TRUE(writtenForm(text)) << doubleWithBits(plain) << " shows " << text;
        EXPECT_NE(text[0], '0') << doubleWithBits(plain) << " shows " << text;
    }
    EXPECT_EQ(show(kAmountId, amountShowing(1e23)).rfind("9999999999999997", 0), 0u)
        << show(kAmountId, amountShowing(1e23));
}

TEST_F(ValueText, ReadingTable)
{
    struct Row {
        const char* what;
        std::string text;
        double value;
    };
    const Row rows[] = {
        {"2.5", "2.5", 2.5},
        {"0.29", "0.29", 0.29000000000000004},
        {"10.00", "10.00", 10.0},
        {"5.", "5.", 5.0},
        {".5", ".5", 0.5},
        {"-0.5", "-0.5", -0.5},
        {"5 Hz", "5 Hz", 5.0},
        {"1.2.3", "1.2.3", 1.2},
        {"1e3", "1e3", 1.0},
        {"1,5", "1,5", 1.0},
        {"12abc", "12abc", 12.0},
        {"abc", "abc", 0.0},
        {"+5", "+5", 0.0},
        {"blank then 5", " 5", 0.0},
        {"dot alone", ".", 0.0},
        {"empty", "", 0.0},
        {"minus alone", "-", -0.0},
        {"minus zero", "-0", -0.0},
        {"minus in the middle", "1-2", 1.0},
    };
    // Exported on Linux and macOS only; on Windows the reader shows through
    // the controller alone.
    QvTCharToDFn reader = exportedReader();
#if defined(_WIN32)
    ASSERT_EQ(reader, nullptr);
#else
    ASSERT_NE(reader, nullptr);
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::u16string units = utf16(row.text);
        if (reader != nullptr) {
            double value = 123.0;
            reader(units.c_str(), &value);
            EXPECT_TRUE(sameDouble(value, row.value)) << "TCharToD";
        }
        // Amount reads linearly, so its normalized value is exactly value / 2.
        EXPECT_TRUE(sameDouble(read(kAmountId, row.text), row.value / 2.0)) << "Amount";
    }
}

TEST_F(ValueText, TypedValuesAreNeitherRoundedNorClamped)
{
    struct Row {
        const char* what;
        Steinberg_Vst_ParamID id;
        const char* text;
        double normalized;
    };
    const Row rows[] = {
        {"Amount 0.5", kAmountId, "0.5", 0.25},
        {"Amount 3, above the range", kAmountId, "3", 1.5},
        {"Amount -1, below the range", kAmountId, "-1", -0.5},
        {"Rate 5", kRateId, "5", 0.6989700043360187},
        {"Rate 20, above the range", kRateId, "20", 1.301029995663981},
        {"Rate 1", kRateId, "1", 0.0},
        // No logarithm for 0 or below: the bottom of the range.
        {"Rate 0", kRateId, "0", 0.0},
        {"Rate -3", kRateId, "-3", 0.0},
        {"Rate without digits", kRateId, "Hz", 0.0},
        {"Rate minus alone", kRateId, "-", 0.0},
    };
    for (const Row& row : rows) EXPECT_TRUE(sameDouble(read(row.id, row.text), row.normalized)) << row.what;
    EXPECT_EQ(show(kRateId, 0.6989700043360187), "4.99") << "typed 5 shows 4.99";
}

TEST_F(ValueText, UnknownIdsWriteAndReadNothing)
{
    for (Steinberg_Vst_ParamID id : {0u, 1u, 0x38F50099u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        auto text = marked<Text128>();
        EXPECT_EQ(vt->getParamStringByValue(ec, id, 0.5, text.units), Steinberg_kResultFalse);
        EXPECT_TRUE(untouched(text));
        std::u16string typed = u"0.5";
        double normalized = 123.0;
        EXPECT_EQ(vt->getParamValueByString(ec, id, typed.data(), &normalized), Steinberg_kResultFalse);
        EXPECT_EQ(normalized, 123.0);
    }
}

// Every text of two decimals in each parameter's range is typed, read back
// as a normalized value and shown again. Where the shown text differs, it
// must be exactly one hundredth lower, the value behind it must lie a hair
// from the typed hundredth, and nudging that value up by a millionth of a
// millionth must show the typed text: the difference is the truncation of
// the decimals (a hair below a hundredth shows the one below it), nothing else.
TEST_F(ValueText, RoundTripOfEveryHundredthDiffersOnlyByTruncation)
{
    struct Range {
        const char* name;
        Steinberg_Vst_ParamID id;
        int fromHundredths, toHundredths;
    };
    for (const Range& range : {Range{"Rate", kRateId, 100, 1000}, Range{"Amount", kAmountId, 0, 200}}) {
        std::string lower;
        int lowerCount = 0;
        for (int k = range.fromHundredths; k <= range.toHundredths; ++k) {
            char typed[16];
            std::snprintf(typed, sizeof typed, "%d.%02d", k / 100, k % 100);
            const double normalized = read(range.id, typed);
            const std::string shown = show(range.id, normalized);
            if (shown == typed) continue;

            SCOPED_TRACE(std::string(range.name) + " " + typed + " shows " + shown);
            char oneLower[16];
            std::snprintf(oneLower, sizeof oneLower, "%d.%02d", (k - 1) / 100, (k - 1) % 100);
            EXPECT_EQ(shown, oneLower);
            const double plain = vt->normalizedParamToPlain(ec, range.id, normalized);
            EXPECT_LT(std::fabs(plain * 100.0 - k), 1e-10 * k) << "plain " << doubleWithBits(plain);
            const double nudged = vt->plainParamToNormalized(ec, range.id, plain * (1.0 + 1e-12));
            EXPECT_EQ(show(range.id, nudged), typed) << "plain " << doubleWithBits(plain) << " nudged up";
            lower += ' ';
            lower += typed;
            ++lowerCount;
        }
        std::printf("%s: %d of %d hundredths come back one hundredth lower:%s\n", range.name, lowerCount,
                    range.toHundredths - range.fromHundredths + 1, lower.c_str());
    }
}
