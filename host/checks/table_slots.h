// Empty slots of a plug-in's function tables, named for the checks' messages:
// a host that calls through a null slot crashes instead of reporting it.
#pragma once

#include <string>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

// Names of the slots that a function table leaves empty; "the whole table"
// when there is no table at all.
std::vector<std::string> emptyComponentSlots(const Steinberg_Vst_IComponent* component);
std::vector<std::string> emptyProcessorSlots(const Steinberg_Vst_IAudioProcessor* processor);
std::vector<std::string> emptyControllerSlots(const Steinberg_Vst_IEditController* controller);

// "a, b, c"
std::string joinedNames(const std::vector<std::string>& names);

}  // namespace qvhost
