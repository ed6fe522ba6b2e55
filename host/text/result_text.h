// Result codes and identifiers as text for messages.
#pragma once

#include <cstddef>
#include <string>

#include "abi/vst3_abi.h"

namespace qvhost {

// "kResultFalse (1)"
std::string resultText(Steinberg_tresult result);

// 32 upper-case hex digits of an identifier held in the given byte order
// (the platform's by default): the same text on every platform.
std::string tuidText(const char* bytes, QvTuidOrder order = kQvPlatformTuidOrder);

// "00 48 42 FF": `count` bytes as upper-case hex pairs, one space between.
std::string hexBytes(const unsigned char* bytes, std::size_t count);

}  // namespace qvhost
