// The interface header is complete on its own: it compiles first in a
// translation unit, and a second include adds nothing.
#include "abi/vst3_abi.h"
#include "abi/vst3_abi.h"
