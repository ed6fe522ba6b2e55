// Reads the whole content of a host stream into a heap buffer; shared by the
// processor's setState and the controller's setComponentState.
#pragma once

#include "abi/vst3_abi.h"

// 0 on success: *length is the stream's length and, when it is above 0,
// *buffer holds that many bytes for the caller to free(); otherwise *buffer
// is null. -1 on any failure, with nothing for the caller to give back.
int stateRead(Steinberg_IBStream* stream, void** buffer, Steinberg_int64* length);
