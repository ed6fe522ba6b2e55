// Fast maths of the vibrato engine: three approximations and two exact
// roundings, each a few single-precision or integer operations on the bit
// pattern. The engine's sound is defined by these, not by the exact functions.
#pragma once

#include <cstdint>
#include <limits>

#include "dsp/qv_lanes.h"
#include "dsp/qv_isa.h"

QV_ISA_BEGIN

// The compiler's own bit cast: std::bit_cast is a function template that an
// unoptimised build leaves out of line, shared by name between the copies.
inline std::uint32_t qv_bits(float x) { return __builtin_bit_cast(std::uint32_t, x); }
inline float qv_from_bits(std::uint32_t b) { return __builtin_bit_cast(float, b); }

inline constexpr std::uint32_t qv_sign_mask = 0x80000000u;
inline constexpr std::uint32_t qv_exponent_mask = 0x7F800000u;

template <class F>
inline F qv_abs(F x)
{
    return qv_from_bits(qv_bits(x) & ~qv_sign_mask);
}
inline bool qv_sign_set(float x) { return (qv_bits(x) & qv_sign_mask) != 0; }

// x itself when finite, +0 for infinities and NaN; a mask, no branch.
inline float qv_finite_or_zero(float x)
{
    const std::uint32_t b = qv_bits(x);
    const std::uint32_t keep = (b & qv_exponent_mask) == qv_exponent_mask ? 0u : ~0u;
    return qv_from_bits(b & keep);
}

// Approximate 1/x for positive normal x (relative error below 1.22e-5 up to
// about 8e37). Other inputs run the same steps without trapping: the steps
// are odd, so -x gives exactly minus the result for x; +0 and denormals give
// +inf, an infinity gives the infinity of the other sign, NaN stays NaN.
inline float qv_recip_approx(float x)
{
    float r = qv_from_bits(0x7EF0E840u - qv_bits(x));
    r = (r + r) - ((x * r) * r);
    r = (r + r) - ((x * r) * r);
    return r;
}

// Approximate 2^x for -126 <= x < 128; 0 below -126. From 128 on (where 2^x
// overflows) the result is +inf, and NaN stays NaN: both checked before the
// integer conversion, which has no defined result there.
inline float qv_exp2_approx(float x)
{
    if (-126.0f > x) return 0.0f;
    if (!(x < 128.0f)) return x * std::numeric_limits<float>::infinity();
    std::int32_t i = static_cast<std::int32_t>(x);
    if (qv_sign_set(x)) i -= 1;  // a negative whole x keeps a fraction of 1
    const float f = x - static_cast<float>(i);
    const float p = qv_from_bits(static_cast<std::uint32_t>(i + 127) << 23);
    // Given by their bits on purpose, so no decimal reading can round them
    // another way: 0.07944154, 0.22741129 and 0.6931472 (ln 2).
    const float q = ((qv_from_bits(0x3DA2B23Fu) * f + qv_from_bits(0x3E68DE81u)) * f) + qv_from_bits(0x3F317218u);
    return ((f * p) * q) + p;
}

// x truncated toward zero, on the bit pattern.
inline float qv_trunc_bits(float x)
{
    const std::uint32_t b = qv_bits(x);
    const std::int32_t e = static_cast<std::int32_t>((b >> 23) & 0xFFu);
    if (e <= 126) return qv_from_bits(b & qv_sign_mask);
    std::int32_t k = 150 - e;
    if (k < 0) k = 0;
    return qv_from_bits(b & ~((1u << k) - 1u));
}

// Exact floor, signed zeros and infinities included. The two range checks in
// front are exact shortcuts for the values the oscillator feeds it: [+0, 1)
// floors to +0 and [1, 2) to 1.
inline float qv_floor_exact(float x)
{
    const std::uint32_t b = qv_bits(x);
    if (b < 0x3F800000u) return 0.0f;
    if (b < 0x40000000u) return 1.0f;
    float t = qv_trunc_bits(x);
    if (qv_sign_set(x - t) && qv_sign_set(x)) t -= 1.0f;
    return t;
}

// Exact ceiling, signed zeros and infinities included.
inline float qv_ceil_exact(float x)
{
    float t = qv_trunc_bits(x);
    if (!qv_sign_set(t) && qv_sign_set(t - x)) t += 1.0f;
    return t;
}

// -s of the sine below: -1 where the sign bit of h is clear, +1 where set.
template <class F>
inline F qv_sin_opposite_sign(F h)
{
    return qv_from_bits((qv_bits(h) & qv_sign_mask) ^ qv_bits(-1.0f));
}

// The sine below for a phase already folded into [0, 1); on a float or on
// four lanes at once.
template <class F>
inline F qv_sin_turns_folded(F f)
{
    // By their bits on purpose, as above: pi/2 = 1.5707964, and the cubic's
    // -0.05738534 and 0.11073982.
    const float half_pi = qv_from_bits(0x3FC90FDBu);
    const F h = (f + f) - 1.0f;
    const F a = qv_abs(h);
    const F t = qv_abs((a + a) - 1.0f);
    const F u = half_pi - t * half_pi;  // the angle folded into [0, pi/2]
    const F p = ((qv_from_bits(0xBD6B0CE4u) - u * qv_from_bits(0x3DE2CB8Fu)) * (u * u)) + u;
    return p * qv_sin_opposite_sign(h);
}

// Approximate sin(2*pi*x) for a phase x in turns, within about 0.0108.
inline float qv_sin_turns_approx(float x) { return qv_sin_turns_folded(x - qv_floor_exact(x)); }

QV_ISA_END
