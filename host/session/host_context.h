// The objects a host lends to a plug-in: the host context given to
// initialize (IHostApplication) and the controller's component handler.
// Both live as long as the host and ignore reference counting.
#pragma once

#include "abi/vst3_abi.h"

namespace qvhost {

// The context passed to initialize of the processor and the controller.
Steinberg_FUnknown* hostContext();

// The handler given to the controller: edits are accepted and not recorded,
// since this host has no user interface to follow them.
Steinberg_Vst_IComponentHandler* componentHandler();

// Name this host reports through IHostApplication::getName.
inline constexpr const char16_t* kHostName = u"qvhost";

}  // namespace qvhost
