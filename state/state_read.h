// Reads the whole content of a host stream into a heap buffer; shared by the
// processor's setState and the controller's setComponentState.
#pragma once

#include "abi/vst3_abi.h"
#include "state/state_blob.h"

// 0 on success: *length is the stream's length and, when it is above 0,
// *buffer holds its first bytes, up to `most`, for the caller to free();
// otherwise *buffer is null. Reading no more than the caller uses keeps a
// stream that claims a huge length from costing that much memory. -1 on any
// failure, with nothing for the caller to give back.
int stateRead(Steinberg_IBStream* stream, Steinberg_int64 most, void** buffer, Steinberg_int64* length);

// The stream lengths a reader takes: the processor exactly one blob, the
// controller also a longer stream, of which it uses the blob's bytes.
enum class StateLength { exact, atLeast };

// Reads a blob from a host stream and decodes it: true with its values when
// the length is taken and no value is a NaN, false otherwise. Nothing is
// left for the caller to give back either way.
bool stateReadBlob(Steinberg_IBStream* stream, StateLength taken, StateBlobValues* blob);
