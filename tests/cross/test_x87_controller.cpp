// The controller's double results at the x87 precision a host may set. On
// Windows, MinGW's exp and log are x87 code: at 53-bit precision (0x27F) they
// are not always correctly rounded, so a plain or normalized value may differ
// in its last bit from the one at the program's default precision (and from
// glibc's). No more than that is expected, and the value narrowed to a 32-bit
// float, which is what the engine gets, must not differ at all.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "params/parameters.h"
#include "tests/cross/x87_control.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

constexpr QvTuid kControllerCid = qvTuidFromText("461B91DD-1FB6-4AA9-B1B5-846A929E886E");
constexpr int kSteps = 4000;

// Distance in units in the last place between two finite doubles of one sign.
std::uint64_t ulpsApart(double a, double b)
{
    const auto x = std::bit_cast<std::uint64_t>(a);
    const auto y = std::bit_cast<std::uint64_t>(b);
    return x > y ? x - y : y - x;
}

}  // namespace

TEST(X87Precision, RateMapsAgreeToTheLastBitAndExactlyAsFloats)
{
    void* controller = create(kControllerCid, Steinberg_Vst_IEditController_iid);
    ASSERT_NE(controller, nullptr);
    auto* c = table<Steinberg_Vst_IEditController>(controller);

    int plainDiffers = 0;
    int normalizedDiffers = 0;
    for (int k = 0; k <= kSteps; ++k) {
        const double normalized = static_cast<double>(k) / kSteps;
        const double plainAsFound = c->normalizedParamToPlain(controller, kRateParamId, normalized);
        double plain53 = 0.0;
        double back53 = 0.0;
        {
            X87ControlWordScope scope(kX87Precision53);
            plain53 = c->normalizedParamToPlain(controller, kRateParamId, normalized);
            back53 = c->plainParamToNormalized(controller, kRateParamId, plainAsFound);
        }
        const double backAsFound = c->plainParamToNormalized(controller, kRateParamId, plainAsFound);
        ASSERT_LE(ulpsApart(plain53, plainAsFound), 1u) << "plain of normalized " << normalized;
        ASSERT_EQ(static_cast<float>(plain53), static_cast<float>(plainAsFound))
            << "plain of normalized " << normalized;
        ASSERT_LE(ulpsApart(back53, backAsFound), 1u) << "normalized of plain " << plainAsFound;
        plainDiffers += plain53 != plainAsFound;
        normalizedDiffers += back53 != backAsFound;
    }
    std::printf("of %d Rate values, %d plain and %d normalized values differ in the last bit at 0x27F\n", kSteps + 1,
                plainDiffers, normalizedDiffers);
    c->release(controller);
}
