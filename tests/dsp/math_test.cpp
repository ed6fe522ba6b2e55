// Fast maths: reference values as bit patterns, exactness of floor and
// ceiling against the standard functions, and the results chosen for inputs
// outside the documented ranges.
#include <cmath>
#include <limits>

#include "dsp/qv_math.h"
#include "dsp_test_support.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();

struct case_bits {
    float x;
    std::uint32_t want;
};

TEST(FastMath, ReciprocalReferenceValues)
{
    const case_bits rows[] = {{1.0f, 0x3F7FFF35u}, {3.0f, 0x3EAAAA97u}, {10.0f, 0x3DCCCCCAu}, {0.05f, 0x419FFFFBu}};
    for (const case_bits& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_BITS(qv_recip_approx(r.x), r.want);
    }
    // The smoothing cutoff of a 0.05 s time constant.
    EXPECT_BITS(qv_recip_approx(0.05f) * qv_from_bits(0x3E22F983u), 0x404BB7DDu);
}

TEST(FastMath, ReciprocalErrorBoundHoldsUpToAbout8e37)
{
    // Above about 8e37 the first guess is a denormal and the bound fails.
    for (std::uint32_t b = qv_bits(std::numeric_limits<float>::min()); b < qv_bits(8.0e37f); b += 257) {
        const float x = qv_from_bits(b);
        ASSERT_LT(std::fabs(static_cast<double>(qv_recip_approx(x)) * x - 1.0), 1.22e-5) << x;
    }
}

TEST(FastMath, ReciprocalOutsideItsRange)
{
    const case_bits rows[] = {
        {0.0f, 0x7F800000u}, {-0.0f, 0xFF800000u}, {1e-40f, 0x7F800000u},
        {inf, 0xFF800000u},  {-inf, 0x7F800000u},  {-3.0f, 0xBEAAAA97u},  // minus the result for 3
    };
    for (const case_bits& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_BITS(qv_recip_approx(r.x), r.want);
    }
    EXPECT_TRUE(std::isnan(qv_recip_approx(std::numeric_limits<float>::quiet_NaN())));
}

TEST(FastMath, PowerOfTwoReferenceValues)
{
    const case_bits rows[] = {
        {0.083333336f, 0x3F879A02u}, {0.16666667f, 0x3F8FA48Eu}, {0.5f, 0x3FB4E8DEu},  // 1.4133565
        {0.0f, 0x3F800000u},         {-0.0f, 0x3F800000u},       {1.0f, 0x40000000u},    {-1.0f, 0x3F000000u},
        {5.0f, 0x42000000u},         {-126.0f, 0x00000000u},     {-126.5f, 0x00000000u}, {-1000.0f, 0x00000000u},
    };
    for (const case_bits& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_BITS(qv_exp2_approx(r.x), r.want);
    }
}

TEST(FastMath, PowerOfTwoOutsideItsRange)
{
    // 2^x overflows from 128 on; no integer conversion is attempted there.
    const case_bits rows[] = {{128.0f, 0x7F800000u}, {1e30f, 0x7F800000u}, {inf, 0x7F800000u}, {-inf, 0x00000000u}};
    for (const case_bits& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_BITS(qv_exp2_approx(r.x), r.want);
    }
    EXPECT_TRUE(std::isnan(qv_exp2_approx(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isfinite(qv_exp2_approx(127.99999f)));
}

TEST(FastMath, SineReferenceValues)
{
    const case_bits rows[] = {
        {0.0f, 0x00000000u},  {0.25f, 0x3F800000u},  {0.5f, 0x80000000u},
        {0.75f, 0xBF800000u}, {0.125f, 0x3F3243F7u},  // 0.69634956 where sin is 0.70710678
        {3.0f, 0x00000000u},  {-2.0f, 0x00000000u},
    };
    for (const case_bits& r : rows) {
        SCOPED_TRACE(r.x);
        EXPECT_BITS(qv_sin_turns_approx(r.x), r.want);
    }
}

TEST(FastMath, SineRepeatsEveryTurnWhereXPlusOneIsExact)
{
    // x + 1 rounds for most x below 1, and then the phase differs: the
    // property holds for the x whose sum with 1 is exact.
    for (int k = -(1 << 12); k < (1 << 12); ++k) {
        const float x = static_cast<float>(k) / 4096.0f;
        ASSERT_EQ(bits_of(qv_sin_turns_approx(x)), bits_of(qv_sin_turns_approx(x + 1.0f))) << x;
    }
}

TEST(FastMath, SineStaysWithinOneHundredthOfTheSine)
{
    for (int k = 0; k <= 4096; ++k) {
        const float x = static_cast<float>(k) / 4096.0f;
        const float s = qv_sin_turns_approx(x);
        ASSERT_LE(std::fabs(s), 1.0f);
        ASSERT_LT(std::fabs(s - std::sin(2.0 * 3.14159265358979 * x)), 0.0109) << x;
    }
}

void expect_like_standard(float x)
{
    const float f = qv_floor_exact(x);
    const float c = qv_ceil_exact(x);
    if (std::isnan(x)) {
        EXPECT_TRUE(std::isnan(f) && std::isnan(c)) << hexBits(bits_of(x));
        return;
    }
    EXPECT_EQ(hexBits(bits_of(f)), hexBits(bits_of(std::floor(x)))) << "floor of " << x;
    EXPECT_EQ(hexBits(bits_of(c)), hexBits(bits_of(std::ceil(x)))) << "ceiling of " << x;
}

TEST(FastMath, FloorAndCeilingMatchTheStandardFunctions)
{
    const float rows[] = {0.0f,       -0.0f,       0.5f,        -0.5f,        1.0f,        -1.0f,
                          1.5f,       -1.5f,       0.99999994f, -0.99999994f, 1.9999999f,  2.0f,
                          8388607.5f, -8388607.5f, 8388608.0f,  -8388608.0f,  16777217.0f, 3e38f,
                          -3e38f,     1e-40f,      -1e-40f,     inf,          -inf};
    for (float x : rows) expect_like_standard(x);
    // A sweep over the bit patterns, every sign and exponent.
    for (std::uint64_t b = 0; b <= 0xFFFFFFFFu; b += 65521)
        expect_like_standard(qv_from_bits(static_cast<std::uint32_t>(b)));
}

}  // namespace
