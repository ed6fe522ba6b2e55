// Parameter descriptions, mapping and the values the controller holds, as a
// host sees them through IEditController.
#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/controller/controller_fixture.h"

using namespace qvtest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// N includes the terminating zero, so the text must be at most 127 units long for the usual
// 128-unit field. Units behind it are left alone, which is why the record has to be zeroed first.
template <std::size_t N>
void setText(Steinberg_Vst_String128& field, const char16_t (&text)[N])
{
    for (std::size_t i = 0; i < N; ++i) field[i] = text[i];
}

// The records as the host must receive them: strings zero-filled behind the text.
Steinberg_Vst_ParameterInfo expectedInfo(int index)
{
    Steinberg_Vst_ParameterInfo info;
    // Zeroing the whole record, not only the named fields, fixes the units behind each text and
    // any padding, so that a comparison of raw bytes has a defined answer.
    std::memset(&info, 0, sizeof info);
    if (index == 0) {
        info.id = kRateId;
        setText(info.title, u"Rate");
        setText(info.shortTitle, u"Rate");
        setText(info.units, u"Hz");
        // Given as bits, so the byte comparison fails on even a last-bit difference in the
        // default.
        info.defaultNormalizedValue = std::bit_cast<double>(0x3FDE8927964FD5FBull);
    } else {
        info.id = kAmountId;
        setText(info.title, u"Amount");
        setText(info.shortTitle, u"Amount");
        setText(info.units, u"semi");
        info.defaultNormalizedValue = 0.0;
    }
    info.stepCount = 0;
    info.unitId = 0;
    info.flags = 1;  // kCanAutomate
    return info;
}

// Ids that are neither parameter's.
constexpr Steinberg_Vst_ParamID kUnknownIds[] = {0, 1, 0x6840F1E1, 0xFFFFFFFF};

}  // namespace

using ControllerParameters = ControllerTest;

// Each record starts out marked rather than zeroed, so a byte the controller leaves unwritten
// differs from the expected zero. The loop stops at the first differing byte and names its offset.
TEST_F(ControllerParameters, ParameterInfoIsCopiedWholeByteForByte)
{
    EXPECT_EQ(vt->getParameterCount(ec), 2);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        auto info = marked<Steinberg_Vst_ParameterInfo>();
        ASSERT_EQ(vt->getParameterInfo(ec, index, &info), Steinberg_kResultOk);
        const Steinberg_Vst_ParameterInfo want = expectedInfo(index);
        const auto* got = reinterpret_cast<const unsigned char*>(&info);
        const auto* wanted = reinterpret_cast<const unsigned char*>(&want);
        for (std::size_t b = 0; b < sizeof info; ++b) ASSERT_EQ(got[b], wanted[b]) << "byte " << b;
    }
}

TEST_F(ControllerParameters, ParameterInfoOutsideTheTwoIndicesWritesNothing)
{
    // 2 is the first index past the end; the negative and extreme values catch a check that tests
    // only one bound.
    for (Steinberg_int32 index : {2, 3, -1, INT32_MIN, INT32_MAX}) {
        auto info = marked<Steinberg_Vst_ParameterInfo>();
        EXPECT_EQ(vt->getParameterInfo(ec, index, &info), Steinberg_kResultFalse) << index;
        EXPECT_TRUE(untouched(info)) << index;
    }
}

TEST_F(ControllerParameters, MappingNeitherRoundsNorClamps)
{
    struct Row {
        const char* what;
        Steinberg_Vst_ParamID id;
        bool toPlain;  // normalizedParamToPlain, else plainParamToNormalized
        double input;
        double expected;
    };
    // Rate maps plain = 10^normalized and back by the base-10 logarithm, so 0.5 gives the square
    // root of 10. Amount maps plain = 2 x normalized. Inputs beyond the range pass straight
    // through: Amount 1.5 gives 3.0 and 20 Hz gives about 1.301.
    const Row rows[] = {
        {"Rate 0 to plain", kRateId, true, 0.0, 1.0},
        {"Rate 1 to plain", kRateId, true, 1.0, 10.000000000000002},
        {"Rate 0.5 to plain", kRateId, true, 0.5, 3.1622776601683795},
        {"Rate stored default to plain", kRateId, true, 0.4771212547196623, 2.9999999999999996},
        {"Amount 1.5 to plain", kAmountId, true, 1.5, 3.0},
        {"Amount -0.25 to plain", kAmountId, true, -0.25, -0.5},
        {"Rate 3 Hz to normalized", kRateId, false, 3.0, 0.47712125471966244},
        {"Rate 20 Hz to normalized", kRateId, false, 20.0, 1.301029995663981},
        {"Rate 0 Hz has no logarithm: bottom of the range", kRateId, false, 0.0, 0.0},
        {"Rate -1 Hz has no logarithm: bottom of the range", kRateId, false, -1.0, 0.0},
        {"Amount 0.5 to normalized", kAmountId, false, 0.5, 0.25},
        {"Amount 3 to normalized", kAmountId, false, 3.0, 1.5},
    };
    for (const Row& row : rows) {
        const double got = row.toPlain ? vt->normalizedParamToPlain(ec, row.id, row.input)
                                       : vt->plainParamToNormalized(ec, row.id, row.input);
        EXPECT_TRUE(sameDouble(got, row.expected)) << row.what;
    }
}

// Setting converts to plain, clamps to the parameter's range (Rate 1 to 10, Amount 0 to 2) and
// keeps that value; reading converts it back. Amount 1.5 becomes plain 3.0, is clamped to 2.0 and
// reads back as 1.0, not 1.5.
TEST_F(ControllerParameters, SetParamNormalizedStoresTheAdjustedPlainValue)
{
    ASSERT_EQ(vt->initialize(ec, nullptr), Steinberg_kResultOk);
    struct Row {
        const char* what;
        Steinberg_Vst_ParamID id;
        double set;
        double storedPlain;
    };
    const Row rows[] = {
        {"Rate 1.0: 10.000000000000002 clamped", kRateId, 1.0, 10.0},
        {"Rate 0.5", kRateId, 0.5, 3.1622776601683795},
        {"Rate +inf", kRateId, kInf, 10.0},
        {"Rate -inf: plain 0, clamped", kRateId, -kInf, 1.0},
        {"Rate NaN lands on the minimum", kRateId, kNaN, 1.0},
        {"Amount 1.5 clamped", kAmountId, 1.5, 2.0},
        {"Amount -0.5 clamped", kAmountId, -0.5, 0.0},
        {"Amount 0.3", kAmountId, 0.3, 0.6},
        {"Amount NaN lands on the minimum", kAmountId, kNaN, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(vt->setParamNormalized(ec, row.id, row.set), Steinberg_kResultOk);
        // The table holds plain values, so the expected reading is derived from the clamped value,
        // not from the number that was set.
        EXPECT_TRUE(sameDouble(normalizedOf(row.id), normalizedFor(row.id, row.storedPlain)));
    }
    // Depends on the row order: the NaN row is the last for Amount and must have replaced the 0.6
    // stored just before it.
    EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.0));
    // Rate at 1.0 reads back as exactly 1.0 once clamped to 10 Hz.
    ASSERT_EQ(vt->setParamNormalized(ec, kRateId, 1.0), Steinberg_kResultOk);
    EXPECT_TRUE(sameDouble(normalizedOf(kRateId), 1.0));
}

TEST_F(ControllerParameters, ValuesRightAfterCreationAndInitializeAreTheDefaults)
{
    // Before initialize the controller already answers with the defaults.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "created" : "initialized");
        EXPECT_TRUE(sameDouble(normalizedOf(kRateId), 0.47712125471966244))
            << "plain 3.0, not the stored 0.4771212547196623";
        EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.0));
        if (pass == 0) {
            // Called at the end of the first pass, so the same checks run once before and once
            // after initialize.
            ASSERT_EQ(vt->initialize(ec, nullptr), Steinberg_kResultOk);
        }
    }
}

TEST_F(ControllerParameters, UnknownIdsChangeNothingAndAnswerZero)
{
    ASSERT_EQ(vt->initialize(ec, nullptr), Steinberg_kResultOk);
    // Moves Amount off its default, so that a stray write or a reset caused by an unknown id would
    // show in the final checks.
    ASSERT_EQ(vt->setParamNormalized(ec, kAmountId, 0.75), Steinberg_kResultOk);
    for (Steinberg_Vst_ParamID id : kUnknownIds) {
        SCOPED_TRACE(id);
        EXPECT_EQ(vt->setParamNormalized(ec, id, 0.5), Steinberg_kResultFalse);
        // Zero cannot come from a real parameter here: Amount holds 0.75 and Rate its default, and
        // an input of 0.5 maps to a nonzero value for both parameters in either direction.
        EXPECT_TRUE(sameDouble(vt->getParamNormalized(ec, id), 0.0));
        EXPECT_TRUE(sameDouble(vt->normalizedParamToPlain(ec, id, 0.5), 0.0));
        EXPECT_TRUE(sameDouble(vt->plainParamToNormalized(ec, id, 0.5), 0.0));
    }
    EXPECT_TRUE(sameDouble(normalizedOf(kRateId), 0.47712125471966244));
    EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.75));
}
