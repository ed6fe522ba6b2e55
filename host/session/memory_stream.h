// A host-side IBStream over memory, for the tests and the command-line host.
// Its faults can be switched on to see how the module copes.
#pragma once

#include <cstdint>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

// [any] the module uses it only inside the getState or setState call that lends it.
struct MemoryStream {
    const Steinberg_IBStreamVtbl* lpVtbl;  // first member: this record is the IBStream
    std::vector<unsigned char> bytes;
    std::int64_t position = 0;

    // Faults for tests.
    bool failSeek = false;
    bool failTell = false;
    std::int32_t readLimit = -1;    // report at most this many bytes per read (-1: no limit)
    std::int32_t writeLimit = -1;   // accept at most this many bytes per write
    bool reportNoCount = false;     // leave the count pointers unwritten
    std::int64_t claimedExtra = 0;  // the end lies this far behind the bytes: a stream that overstates its length
    std::int32_t countExtra = 0;    // added to every count reported, whatever was moved
    std::uint32_t failCalls = 0;    // bit k: the k-th call of read, write, seek or tell (k < 32) fails

    // What the module did to it.
    int addRefs = 0;
    int releases = 0;
    int reads = 0;
    int writes = 0;
    int calls = 0;  // of read, write, seek and tell

    MemoryStream();
    explicit MemoryStream(std::vector<unsigned char> content, std::int64_t startAt = 0);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    Steinberg_IBStream* stream() { return reinterpret_cast<Steinberg_IBStream*>(this); }
};

}  // namespace qvhost
