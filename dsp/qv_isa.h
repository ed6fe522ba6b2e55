// The engine's block code is compiled once for baseline x86-64 and once more
// with AVX2 (QV_ISA_AVX2 set). The functions of the dsp headers are inline,
// so each copy may leave out-of-line instances of them; each copy keeps its
// own in a namespace of its own, so that the linker never hands instructions
// built for one instruction set to code built for the other. Record types
// stay outside: both copies work on the same records.
#pragma once

#if defined(QV_ISA_AVX2)
#define QV_ISA_BEGIN inline namespace qv_isa_avx2 {
#else
#define QV_ISA_BEGIN inline namespace qv_isa_base {
#endif
#define QV_ISA_END }
