/*
 * Implements the IBStream call table over a byte vector, so a module can save and load its state
 * in memory. The constructors put the table in the record's first member, and each function casts
 * the pointer it receives back to the record. Reading, writing and seeking share one position.
 * Before doing any work, each of these calls and tell passes through failsNow, which numbers the
 * call. Reads and writes finish in report, which chooses the count and result the module sees.
 */
#include "host/session/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace qvhost {

namespace {

MemoryStream& self(void* p) { return *static_cast<MemoryStream*>(p); }

// Counts the call; true when it is one of those told to fail.
bool failsNow(MemoryStream& s)
{
    // The count goes up on successful calls too, so k is the zero-based number of this call. With
    // failCalls = 5 (bits 0 and 2) the first and third calls fail. The k < 32 test comes first
    // because shifting a 32-bit value further is undefined.
    const int k = s.calls++;
    return k < 32 && (s.failCalls >> k & 1u) != 0;
}

// The count as the stream reports it; the result code follows the report.
Steinberg_tresult report(const MemoryStream& s, std::int64_t moved, Steinberg_int32 asked, Steinberg_int32* count)
{
    // Asking for 100 bytes when 40 are left reports 40 and kResultFalse. With countExtra = 60 the
    // same read claims 100 and kResultOk, though only 40 bytes moved.
    const std::int64_t reported = moved + s.countExtra;
    if (count != nullptr && !s.reportNoCount)
        *count = static_cast<Steinberg_int32>(std::clamp<std::int64_t>(
            reported, std::numeric_limits<Steinberg_int32>::min(), std::numeric_limits<Steinberg_int32>::max()));
    return reported == asked ? Steinberg_kResultOk : Steinberg_kResultFalse;
}

Steinberg_tresult SMTG_STDCALL queryInterface(void* p, const Steinberg_TUID iid, void** obj)
{
    if (qvTuidEquals(iid, Steinberg_FUnknown_iid) || qvTuidEquals(iid, Steinberg_IBStream_iid)) {
        *obj = p;
        ++self(p).addRefs;
        return Steinberg_kResultOk;
    }
    *obj = nullptr;
    return Steinberg_kNoInterface;
}

// The stream lives on the host's stack or heap; counts are only recorded.
Steinberg_uint32 SMTG_STDCALL addRef(void* p) { return static_cast<Steinberg_uint32>(++self(p).addRefs + 1); }
Steinberg_uint32 SMTG_STDCALL release(void* p) { return static_cast<Steinberg_uint32>(++self(p).releases, 1); }

Steinberg_tresult SMTG_STDCALL read(void* p, void* buffer, Steinberg_int32 numBytes, Steinberg_int32* numBytesRead)
{
    MemoryStream& s = self(p);
    ++s.reads;
    if (failsNow(s)) return Steinberg_kResultFalse;
    // After a seek past the end the difference is negative; the clamp turns that into a read of 0
    // bytes.
    std::int64_t available = std::max<std::int64_t>(0, static_cast<std::int64_t>(s.bytes.size()) - s.position);
    std::int64_t n = std::min<std::int64_t>(std::max<Steinberg_int32>(numBytes, 0), available);
    if (s.readLimit >= 0) n = std::min<std::int64_t>(n, s.readLimit);
    if (n > 0) std::memcpy(buffer, s.bytes.data() + s.position, static_cast<std::size_t>(n));
    s.position += n;
    return report(s, n, numBytes, numBytesRead);
}

Steinberg_tresult SMTG_STDCALL write(void* p, void* buffer, Steinberg_int32 numBytes, Steinberg_int32* numBytesWritten)
{
    MemoryStream& s = self(p);
    ++s.writes;
    if (failsNow(s)) return Steinberg_kResultFalse;
    std::int64_t n = std::max<Steinberg_int32>(numBytes, 0);
    if (s.writeLimit >= 0) n = std::min<std::int64_t>(n, s.writeLimit);
    // Writing beyond the end grows the vector first, and resize fills the gap up to the position
    // with zeros. Writing inside it overwrites and keeps the length.
    const std::size_t end = static_cast<std::size_t>(s.position + n);
    if (s.bytes.size() < end) s.bytes.resize(end);
    if (n > 0) std::memcpy(s.bytes.data() + s.position, buffer, static_cast<std::size_t>(n));
    s.position += n;
    return report(s, n, numBytes, numBytesWritten);
}

Steinberg_tresult SMTG_STDCALL seek(void* p, Steinberg_int64 pos, Steinberg_int32 mode, Steinberg_int64* result)
{
    MemoryStream& s = self(p);
    // failsNow stands first so that the call is counted even when failSeek refuses it.
    if (failsNow(s) || s.failSeek) return Steinberg_kResultFalse;
    std::int64_t base = 0;
    if (mode == Steinberg_kIBSeekCur)
        base = s.position;
    else if (mode == Steinberg_kIBSeekEnd)
        base = static_cast<std::int64_t>(s.bytes.size()) + s.claimedExtra;
    else if (mode != Steinberg_kIBSeekSet)
        return Steinberg_kInvalidArgument;
    if (base + pos < 0) return Steinberg_kInvalidArgument;
    s.position = base + pos;
    if (result != nullptr) *result = s.position;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL tell(void* p, Steinberg_int64* pos)
{
    MemoryStream& s = self(p);
    if (failsNow(s) || s.failTell) return Steinberg_kResultFalse;
    *pos = s.position;
    return Steinberg_kResultOk;
}

constinit const Steinberg_IBStreamVtbl kMemoryStreamVtbl = {
    .queryInterface = queryInterface,
    .addRef = addRef,
    .release = release,
    .read = read,
    .write = write,
    .seek = seek,
    .tell = tell,
};

}  // namespace

MemoryStream::MemoryStream() : lpVtbl(&kMemoryStreamVtbl) {}

MemoryStream::MemoryStream(std::vector<unsigned char> content, std::int64_t startAt)
    : lpVtbl(&kMemoryStreamVtbl), bytes(std::move(content)), position(startAt)
{
}

}  // namespace qvhost
