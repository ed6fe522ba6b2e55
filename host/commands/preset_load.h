// A .vstpreset file read from disk and applied to a plug-in the way a DAW
// applies it: the 'Comp' bytes to the processor's setState and the
// controller's setComponentState, then 'Cont' to the controller's setState.
#pragma once

#include <string>

#include "host/commands/command_support.h"
#include "host/formats/vstpreset_file.h"

namespace qvhost {

// Reads and checks the file; false with a message naming it.
bool readPresetFile(const std::string& path, PresetFile& preset, std::string& error);

// Refuses a preset of another class, then hands its chunks to processor
// and controller; false with error. A plug-in may answer "not implemented".
bool applyPreset(OpenPlugin& plugin, const PresetFile& preset, std::string& error);

}  // namespace qvhost
