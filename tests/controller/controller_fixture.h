// Shared by the controller's host-level tests: a fresh controller from the
// built bundle per test, exact double comparison and UTF-16 text helpers.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/support/bit_text.h"
#include "tests/support/plugin_bundle.h"

namespace qvtest {

inline constexpr QvTuid kControllerCid = qvTuidFromText("461B91DD-1FB6-4AA9-B1B5-846A929E886E");
inline constexpr Steinberg_Vst_ParamID kRateId = 0x6840F1E0;
inline constexpr Steinberg_Vst_ParamID kAmountId = 0x38F50098;

inline ::testing::AssertionResult sameDouble(double actual, double expected)
{
    if (std::bit_cast<std::uint64_t>(actual) == std::bit_cast<std::uint64_t>(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << doubleWithBits(actual) << ", want " << doubleWithBits(expected);
}

// ASCII text <-> UTF-16, for tables of texts.
inline std::u16string utf16(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }
inline std::string ascii(const char16_t* text)
{
    std::string out;
    for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

// A String128 in a record, so it can be marker-filled.
struct Text128 {
    Steinberg_Vst_String128 units;
};

// A controller created through the factory as IEditController; released at
// the end of each test, which must free it.
class ControllerTest : public ::testing::Test {
protected:
    void* ec = nullptr;
    const Steinberg_Vst_IEditControllerVtbl* vt = nullptr;

    void SetUp() override
    {
        ec = create(kControllerCid, Steinberg_Vst_IEditController_iid);
        ASSERT_NE(ec, nullptr);
        vt = table<Steinberg_Vst_IEditController>(ec);
    }
    void TearDown() override
    {
        if (ec != nullptr) {
            EXPECT_EQ(vt->release(ec), 0u);
        }
    }

    double normalizedOf(Steinberg_Vst_ParamID id) { return vt->getParamNormalized(ec, id); }
    // The normalized value the controller answers for a plain value.
    double normalizedFor(Steinberg_Vst_ParamID id, double plain) { return vt->plainParamToNormalized(ec, id, plain); }
};

}  // namespace qvtest
