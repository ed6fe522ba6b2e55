// Parameter tables and the mapping between normalized and plain values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "params/parameters.h"
#include "tests/support/bit_text.h"

namespace {

// Checks the parameter tables field by field, then drives the three value conversions with rows of
// input and expected output. A row carries its own record, so the module's two parameters and
// made-up records with other flags pass through one loop, where the row's Op selects the function.
// Results are compared by bit pattern, so an error in the last place or a zero of the wrong sign
// fails. The last test repeats the integer rounding with limits so wide that the clamp cannot hide
// the rounded value.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Exact comparison of doubles, printing both bit patterns on failure.
#define EXPECT_SAME_DOUBLE(actual, expected)                               \
    EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(actual)),   \
              std::bit_cast<std::uint64_t>(static_cast<double>(expected))) \
        << "got " << qvtest::doubleWithBits(actual) << ", want " << qvtest::doubleWithBits(expected)

// Indexes the data table, not parameterInfo; the loop that closes the first test checks that the
// two tables agree through each record's index.
const parameterData& rate() { return parameterInData[0]; }
const parameterData& amount() { return parameterInData[1]; }

// A record with the given flags over [0, 10], for the rounding rules that no
// parameter of the module uses.
parameterData withFlags(std::uint32_t flags) { return {0, 0.0, 10.0, 0.0, flags, 0.0}; }

enum class Op { toPlain, toNormalized, adjust };

// One conversion and its exact result. The record is held by value, so the temporaries made by
// withFlags last as long as the row.
struct MapRow {
    const char* what;
    parameterData record;
    Op op;
    double input;
    double expected;
};

}  // namespace

TEST(Parameters, TablesDescribeBothParameters)
{
    // A VST3 host refers to a parameter by its id, in stored automation too, so a changed id
    // breaks saved projects even when the titles stay the same.
    EXPECT_EQ(parameterInfo[0].id, 0x6840F1E0u);
    EXPECT_EQ(parameterInfo[1].id, 0x38F50098u);
    EXPECT_EQ(std::u16string(parameterInfo[0].title), u"Rate");
    EXPECT_EQ(std::u16string(parameterInfo[0].shortTitle), u"Rate");
    EXPECT_EQ(std::u16string(parameterInfo[0].units), u"Hz");
    EXPECT_EQ(std::u16string(parameterInfo[1].title), u"Amount");
    EXPECT_EQ(std::u16string(parameterInfo[1].units), u"semi");
    // Given as bits because the stored default is not the double that normalizing 3 Hz yields. The
    // mapping table has a row for each: the stored one maps to 2.9999999999999996 Hz, the computed
    // one to 3.0000000000000004.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parameterInfo[0].defaultNormalizedValue), 0x3FDE8927964FD5FBull);
    EXPECT_EQ(parameterInfo[1].defaultNormalizedValue, 0.0);
    for (const auto& info : parameterInfo) {
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, 1);
        // Starts at the terminator and runs to the end of the 128-character field, so leftovers
        // behind the text fail: for "Rate" it looks at positions 4 to 127.
        for (std::size_t i = std::char_traits<char16_t>::length(info.title); i < 128; ++i) ASSERT_EQ(info.title[i], 0);
    }
    // The bits of ln 10, the exponent that spans 1 to 10 Hz. Its exp in double precision is
    // 10.000000000000002, which is why the row for Rate 1 lands just above the maximum.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rate().mapFactor), 0x40026BB1BBB55516ull);
    // Every record is reached through its own index.
    for (std::size_t d = 0; d < kParameterCount; ++d) EXPECT_EQ(parameterInfoToDataIndex[parameterInData[d].index], d);
}

TEST(Parameters, IndexOfId)
{
    EXPECT_EQ(parameterIndexOfId(0x6840F1E0), 0u);
    EXPECT_EQ(parameterIndexOfId(0x38F50098), 1u);
    // 0 and 1 are indexes but not ids, and 0x6840F1E1 is one above Rate's id, so a lookup that
    // confuses the two or accepts a near match fails.
    for (Steinberg_Vst_ParamID id : {0u, 1u, 0x6840F1E1u, 0xFFFFFFFFu}) {
        EXPECT_EQ(parameterIndexOfId(id), kParameterNotFound) << id;
        EXPECT_EQ(parameterDataOfId(id), nullptr) << id;
    }
    EXPECT_EQ(parameterDataOfId(0x38F50098), &parameterInData[1]);
}

TEST(Parameters, MappingTable)
{
    // Rate maps exponentially and Amount linearly, so 0.5 gives the square root of 10 for one and
    // 1.0 for the other. The two mappings do not clamp at the top: 20 Hz becomes 1.30 and Amount
    // 1.5 becomes 3. Limits belong to adjust, which also rounds: flag 1 or 2 gives 0 or 1 with the
    // step at 0.5, flag 4 gives whole numbers.
    const MapRow rows[] = {
        {"Rate 0 -> 1 Hz", rate(), Op::toPlain, 0.0, 1.0},
        {"Rate 1 -> exp(ln 10)", rate(), Op::toPlain, 1.0, 10.000000000000002},
        {"Rate stored default", rate(), Op::toPlain, 0.4771212547196623, 2.9999999999999996},
        {"Rate computed default", rate(), Op::toPlain, 0.47712125471966244, 3.0000000000000004},
        {"Rate 0.5", rate(), Op::toPlain, 0.5, 3.1622776601683795},
        {"Rate 3 Hz -> normalized", rate(), Op::toNormalized, 3.0, 0.47712125471966244},
        {"Rate 1 Hz -> 0", rate(), Op::toNormalized, 1.0, 0.0},
        {"Rate 20 Hz -> above 1", rate(), Op::toNormalized, 20.0, 1.301029995663981},
        // No logarithm for 0, negatives or NaN: the bottom of the range.
        {"Rate 0 Hz -> 0", rate(), Op::toNormalized, 0.0, 0.0},
        {"Rate -5 Hz -> 0", rate(), Op::toNormalized, -5.0, 0.0},
        {"Rate NaN -> 0", rate(), Op::toNormalized, kNaN, 0.0},
        {"Rate clamp of exp(ln 10)", rate(), Op::adjust, 10.000000000000002, 10.0},
        {"Rate clamp below", rate(), Op::adjust, 0.5, 1.0},
        {"Rate +inf", rate(), Op::adjust, kInf, 10.0},
        {"Rate -inf", rate(), Op::adjust, -kInf, 1.0},
        {"Amount 0.25", amount(), Op::toPlain, 0.25, 0.5},
        {"Amount 0.5", amount(), Op::toPlain, 0.5, 1.0},
        {"Amount 1", amount(), Op::toPlain, 1.0, 2.0},
        {"Amount 1.5 unclamped", amount(), Op::toPlain, 1.5, 3.0},
        {"Amount -0.25 unclamped", amount(), Op::toPlain, -0.25, -0.5},
        {"Amount 0.5 back", amount(), Op::toNormalized, 0.5, 0.25},
        {"Amount 3 clamped", amount(), Op::adjust, 3.0, 2.0},
        {"Amount -0.5 clamped", amount(), Op::adjust, -0.5, 0.0},
        {"Amount in range unchanged", amount(), Op::adjust, 0.6, 0.6},
        // NaN fails every comparison; it lands on the minimum, never stored as NaN.
        {"Amount NaN", amount(), Op::adjust, kNaN, 0.0},
        {"Rate NaN", rate(), Op::adjust, kNaN, 1.0},
        {"two-state 0.5", withFlags(1), Op::adjust, 0.5, 1.0},
        {"two-state 0.4999", withFlags(2), Op::adjust, 0.4999, 0.0},
        {"two-state 7", withFlags(1), Op::adjust, 7.0, 1.0},
        {"two-state NaN", withFlags(3), Op::adjust, kNaN, 0.0},
        {"two-state wins over integer", withFlags(1 | 4), Op::adjust, 2.5, 1.0},
        {"integer 2.5", withFlags(4), Op::adjust, 2.5, 3.0},
        {"integer 2.4999", withFlags(4), Op::adjust, 2.4999, 2.0},
        {"integer -0.4", withFlags(4), Op::adjust, -0.4, 0.0},
        {"integer NaN", withFlags(4), Op::adjust, kNaN, 0.0},
        {"integer -2.5 (clamped to min 0)", withFlags(4), Op::adjust, -2.5, 0.0},
        {"integer above the 32-bit range", withFlags(4), Op::adjust, 1e12, 10.0},
    };
    for (const MapRow& row : rows) {
        SCOPED_TRACE(row.what);
        double got = 0;
        switch (row.op) {
            case Op::toPlain:
                got = parameterToPlain(row.record, row.input);
                break;
            case Op::toNormalized:
                got = parameterToNormalized(row.record, row.input);
                break;
            case Op::adjust:
                got = parameterAdjustPlain(row.record, row.input);
                break;
        }
        EXPECT_SAME_DOUBLE(got, row.expected);
    }
}

// The integer rule alone, with a range wide enough to see its results
// (outside 32 bits it saturates at the ends of that range).
TEST(Parameters, IntegerRuleBeforeTheClamp)
{
    // With limits of 1e300 either way the clamp changes no finite result of the rounding. Over [0,
    // 10] an input of 1e12 would come out as 10 whether or not the rounding had saturated first.
    const parameterData wide = {0, -1e300, 1e300, 0.0, kParameterInteger, 0.0};
    // Halves go away from zero, and -0.9 giving -1 rules out truncation. The rows near 2147483647
    // and -2147483648 sit a fraction to either side of where saturation begins.
    const struct {
        double in, out;
    } rows[] = {
        {2.5, 3.0},
        {-2.5, -3.0},
        {-0.4, 0.0},
        {-0.9, -1.0},
        {2147483646.6, 2147483647.0},
        {2147483647.4, 2147483647.0},
        {1e12, 2147483647.0},
        {kInf, 2147483647.0},
        {-2147483648.4, -2147483648.0},
        {-1e12, -2147483648.0},
        {-kInf, -2147483648.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(qvtest::doubleWithBits(row.in));
        // The bit comparison matters for -0.4: std::round would return -0.0, which equals 0.0 as a
        // value but has another sign bit.
        EXPECT_SAME_DOUBLE(parameterAdjustPlain(wide, row.in), row.out);
    }
    // A 32-bit conversion cannot produce -1e300, so this shows that NaN skips the integer rule and
    // takes the record's minimum.
    EXPECT_SAME_DOUBLE(parameterAdjustPlain(wide, kNaN), -1e300);
}
