// Result codes and identifiers as text for messages.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "abi/vst3_abi.h"

namespace qvhost {

// "kResultFalse (1)"
std::string resultText(Steinberg_tresult result);

// 32 upper-case hex digits of an identifier held in the given byte order
// (the platform's by default): the same text on every platform.
std::string tuidText(const char* bytes, QvTuidOrder order = kQvPlatformTuidOrder);

// "00 48 42 FF": the first `limit` bytes as upper-case hex pairs, one space
// between, and " ..." when there are more.
std::string hexBytes(std::span<const unsigned char> bytes, std::size_t limit = 32);

}  // namespace qvhost
