// A host stream over the fuzzer's bytes that misbehaves as the fuzzer says:
// calls that fail, an end that lies about the length, short or overstated
// counts, counts left unwritten, a start away from the beginning.
#pragma once

#include <cstdint>
#include <limits>

#include "host/session/memory_stream.h"
#include "tests/fuzz/fuzz_input.h"

namespace qvfuzz {

// A fault byte, the faults' numbers, then the content: the rest of `in`.
inline void takeStreamFaults(qvhost::MemoryStream& s, FuzzInput& in)
{
    const std::uint8_t faults = in.byte();
    if (faults & 0x01) s.failCalls = in.value<std::uint32_t>();
    if (faults & 0x02) {
        const std::int64_t lies[] = {1,
                                     -1,
                                     8,
                                     -8,
                                     std::numeric_limits<std::int32_t>::max(),
                                     std::numeric_limits<std::int64_t>::max() / 2,
                                     std::numeric_limits<std::int64_t>::min() / 2};
        s.claimedExtra = lies[in.pick(sizeof lies / sizeof lies[0])];
    }
    if (faults & 0x04) s.readLimit = s.writeLimit = static_cast<std::int32_t>(in.pick(9));
    if (faults & 0x08) s.countExtra = static_cast<std::int8_t>(in.byte());
    s.reportNoCount = (faults & 0x10) != 0;
    const auto content = in.rest();
    s.bytes.assign(content.begin(), content.end());
    if (faults & 0x20) s.position = static_cast<std::int64_t>(s.bytes.size() / 2);
}

}  // namespace qvfuzz
