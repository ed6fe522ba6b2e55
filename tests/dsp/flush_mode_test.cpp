// The process call's flush mode gives the same bits on every machine: x86's
// flush-to-zero with denormals-are-zero and AArch64's FZ flush a result that
// is tiny before rounding (even one that would round up to the smallest
// normal), and read a denormal operand as zero of its sign.
#include <cstdint>

#include "dsp_test_support.h"

namespace {

enum class op { add, sub, mul };

struct flush_case {
    const char* what;
    op o;
    std::uint32_t a, b, want;
};

// Values pass through volatile so the compiler cannot fold them.
float apply(op o, std::uint32_t a, std::uint32_t b)
{
    volatile float x = std::bit_cast<float>(a);
    volatile float y = std::bit_cast<float>(b);
    switch (o) {
        case op::add:
            return x + y;
        case op::sub:
            return x - y;
        case op::mul:
            return x * y;
    }
    return 0.0f;
}

}  // namespace

TEST(FlushMode, SameBitsOnEveryMachine)
{
    const flush_case rows[] = {
        {"denormal difference of normals", op::sub, 0x00800001u, 0x00800000u, 0x00000000u},
        {"negative denormal product", op::mul, 0x80800000u, 0x3F000000u, 0x80000000u},
        {"product just below the smallest normal, rounding up to it", op::mul, 0x3F7FFFFFu, 0x00800000u, 0x00000000u},
        {"product just above the smallest normal", op::mul, 0x3F800001u, 0x00800000u, 0x00800001u},
        {"denormal operand of a sum", op::add, 0x00800001u, 0x80000001u, 0x00800001u},
        {"denormal operand of a product", op::mul, 0x007FFFFFu, 0x7F000000u, 0x00000000u},
        {"denormal operand plus negative zero", op::add, 0x80000001u, 0x80000000u, 0x80000000u},
    };
    ftz_daz_scope mode;
    for (const flush_case& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_BITS(apply(r.o, r.a, r.b), r.want);
    }
}
