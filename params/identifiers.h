// The module's own class identifiers, stored in the platform's byte order:
// constant data beside the parameter tables, so the factory and the processor
// (which names its controller) share them without including each other.
// (Interface identifiers are in the interface header.)
#pragma once

#include "abi/vst3_abi.h"

inline constexpr QvTuid dataPluginCID = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");
inline constexpr QvTuid dataControllerCID = qvTuidFromText("461B91DD-1FB6-4AA9-B1B5-846A929E886E");
