// Result codes and identifiers as text for messages.
#pragma once

#include <string>

#include "abi/vst3_abi.h"

namespace qvhost {

// "kResultFalse (1)"
std::string resultText(Steinberg_tresult result);

// 32 hex digits of an identifier, in its text order on every platform.
std::string tuidText(const char* bytes);

}  // namespace qvhost
