// Four floats processed side by side (one SSE register on x86-64, one NEON
// register on AArch64): the same single-precision operation on each lane, so
// each lane gives the bits the scalar code gives.
#pragma once

#include <cstdint>

#include "dsp/qv_isa.h"

typedef float qv_f4 __attribute__((vector_size(16)));
typedef std::uint32_t qv_u4 __attribute__((vector_size(16)));
typedef std::int32_t qv_i4 __attribute__((vector_size(16)));  // also the lanes of a float compare

QV_ISA_BEGIN

inline qv_u4 qv_bits(qv_f4 x) { return reinterpret_cast<qv_u4>(x); }
inline qv_f4 qv_from_bits(qv_u4 b) { return reinterpret_cast<qv_f4>(b); }

// Whether any lane of a compare is set.
inline bool qv_any(qv_i4 m)
{
#if defined(__SSE__)
    return __builtin_ia32_movmskps(reinterpret_cast<qv_f4>(m)) != 0;
#else
    const qv_i4 folded = m | __builtin_shufflevector(m, m, 2, 3, 0, 1);
    return (folded[0] | folded[1]) != 0;
#endif
}

QV_ISA_END
