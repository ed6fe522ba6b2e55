// Parameter values as text and back: a plain decimal with two truncated
// decimals, produced and read digit by digit in double arithmetic, with no
// library formatting and no locale.
#pragma once

#include "abi/vst3_abi.h"

// Writes the text of a plain value into the 128 units of `string`: an
// optional "-", the integer part, "." and two decimals, then a 0 unit. Units
// behind the terminator are left alone. A NaN is written "nan"; infinities
// and values whose integer part does not fit are written "inf" or "-inf".
void valueTextFromPlain(double plain, Steinberg_Vst_TChar* string);

// Reads an optional leading "-", digits, and optionally "." and more digits;
// stops at the first unit that does not fit. Always writes *value; text
// without digits gives 0.0 (-0.0 after a "-"). The module gives it to hosts
// under its C name TCharToD.
void plainFromValueText(const Steinberg_Vst_TChar* string, double* value);
