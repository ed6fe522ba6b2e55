/*
 * Measures a host stream by seeking to its end and asking for the position, rewinds it, then
 * copies a bounded prefix into malloc'ed memory. The blob reader passes the blob size as that
 * bound, judges the stream by its full length, and decodes before it frees the buffer.
 */
#include "state/state_read.h"

#include <cstdlib>

int stateRead(Steinberg_IBStream* stream, Steinberg_int64 most, void** buffer, Steinberg_int64* length)
{
    const Steinberg_IBStreamVtbl* io = stream->lpVtbl;
    *buffer = nullptr;
    if (io->seek(stream, 0, Steinberg_kIBSeekEnd, nullptr) != Steinberg_kResultOk) return -1;
    if (io->tell(stream, length) != Steinberg_kResultOk) return -1;
    // Always from the very beginning, wherever the host left the stream.
    if (io->seek(stream, 0, Steinberg_kIBSeekSet, nullptr) != Steinberg_kResultOk) return -1;
    // Only the copy is bounded; *length keeps the full size. A 12-byte stream read with `most` 8
    // gives 8 bytes and length 12, which exact refuses and atLeast takes.
    const Steinberg_int64 total = *length < most ? *length : most;
    if (total <= 0) return 0;

    auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(total)));
    if (bytes == nullptr) return -1;
    for (Steinberg_int64 done = 0; done < total;) {
        const Steinberg_int64 missing = total - done;
        const Steinberg_int32 ask = missing > 2147483647 ? 2147483647 : static_cast<Steinberg_int32>(missing);
        Steinberg_int32 got = 0;  // a count the stream does not report counts as 0
        io->read(stream, bytes + done, ask, &got);
        // A short read fails at once instead of being asked for again, so a stream that delivers
        // nothing cannot keep the loop running.
        if (got != ask) {
            std::free(bytes);
            return -1;
        }
        done += got;
    }
    *buffer = bytes;
    return 0;
}

bool stateReadBlob(Steinberg_IBStream* stream, StateLength taken, StateBlobValues* blob)
{
    void* buffer = nullptr;
    Steinberg_int64 length = 0;
    if (stateRead(stream, kStateBlobSize, &buffer, &length) != 0) return false;
    const bool whole = taken == StateLength::exact ? length == kStateBlobSize : length >= kStateBlobSize;
    // A taken length is at least 8, so the buffer holds a full blob. Otherwise it may be null or
    // short and *blob stays unwritten, which is why the return tests `whole` first.
    if (whole) *blob = stateBlobDecode(static_cast<const unsigned char*>(buffer));
    std::free(buffer);
    return whole && blob->numbers;
}
