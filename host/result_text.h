// Result codes and identifiers as text for messages.
#pragma once

#include <string>

#include "abi/vst3_abi.h"

namespace qvhost {

// "kResultFalse (1)"
std::string resultText(Steinberg_tresult result);

// 32 upper-case hex digits of an identifier held in the given byte order
// (the platform's by default): the same text on every platform.
std::string tuidText(const char* bytes, QvTuidOrder order = kQvPlatformTuidOrder);

}  // namespace qvhost
