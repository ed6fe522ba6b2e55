// Result codes as text for messages: "kResultFalse (1)".
#pragma once

#include <string>

#include "abi/vst3_abi.h"

namespace qvhost {

std::string resultText(Steinberg_tresult result);

}  // namespace qvhost
