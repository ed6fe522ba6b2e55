// Four floats processed side by side (one SSE register on x86-64, one NEON
// register on AArch64): the same single-precision operation on each lane, so
// each lane gives the bits the scalar code gives.
#pragma once

#include <cstdint>

typedef float qv_f4 __attribute__((vector_size(16)));
typedef std::uint32_t qv_u4 __attribute__((vector_size(16)));

inline qv_u4 qv_bits(qv_f4 x) { return reinterpret_cast<qv_u4>(x); }
inline qv_f4 qv_from_bits(qv_u4 b) { return reinterpret_cast<qv_f4>(b); }
