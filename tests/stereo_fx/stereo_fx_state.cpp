/*
 * Turns Settings into a fixed 16-byte block and back, and maps single settings to the plain values
 * the parameters use. Loading collects the stream, accepts it only at one of the known lengths,
 * then checks each field before the caller's Settings change. Saving encodes first and hands the
 * stream the whole block in one write. The field order and offsets in encodeState and readState
 * must match.
 */
#include "tests/stereo_fx/stereo_fx_state.h"

#include <cmath>
#include <cstring>

#include "tests/stereo_fx/stereo_fx_parameters.h"

namespace stereofx {

namespace {

// Shifting instead of copying memory fixes the byte order on any machine: 0x42C80000, the bits of
// 100.0f, is stored as 00 00 C8 42.
void put32(unsigned char* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get32(const unsigned char* at)
{
    std::uint32_t v = 0;
    // The cast comes before the shift because a byte promoted to int could overflow when moved up
    // 24 bits.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}

}  // namespace

void encodeState(const Settings& s, unsigned char (&bytes)[kStateBytes])
{
    std::uint32_t level = 0;
    // Copies the float's bit pattern; a cast would convert the number and lose its fraction.
    std::memcpy(&level, &s.level, 4);
    put32(bytes, level);
    put32(bytes + 4, static_cast<std::uint32_t>(s.bypass));
    put32(bytes + 8, static_cast<std::uint32_t>(s.delayStep));
    put32(bytes + 12, static_cast<std::uint32_t>(s.shape));
}

bool readState(Steinberg_IBStream* stream, Settings& s)
{
    if (stream == nullptr) return false;
    // One byte longer than the largest state, so a stream with trailing data reaches 17 and is
    // refused by the length check.
    unsigned char bytes[kStateBytes + 1] = {};
    Steinberg_int32 total = 0;
    // A short read at the end answers kResultFalse with what it did read.
    while (total < static_cast<Steinberg_int32>(sizeof bytes)) {
        Steinberg_int32 got = 0;
        // Progress is judged by got, not by the result code, and a stream may deliver its data in
        // several pieces.
        stream->lpVtbl->read(stream, bytes + total, static_cast<Steinberg_int32>(sizeof bytes) - total, &got);
        if (got <= 0) break;
        total += got;
    }
    if (total != 8 && total != 12 && total != 16) return false;
    // Starts from the defaults, so an 8-byte state keeps delay step 5 and shape 0.
    Settings read;
    const std::uint32_t level = get32(bytes);
    std::memcpy(&read.level, &level, 4);
    read.bypass = static_cast<std::int32_t>(get32(bytes + 4));
    if (total >= 12) read.delayStep = static_cast<std::int32_t>(get32(bytes + 8));
    if (total >= 16) read.shape = static_cast<std::int32_t>(get32(bytes + 12));
    // The level test is negated so that NaN fails it too. The limits matter because process turns
    // delayStep into an offset into the delay line.
    if (!(read.level >= 0.0f && read.level <= 200.0f) || (read.bypass != 0 && read.bypass != 1) || read.delayStep < 0 ||
        read.delayStep > kDelaySteps || read.shape < 0 || read.shape > 2)
        return false;
    // Reached only when all fields are valid, so a failed load leaves the caller's settings as
    // they were.
    s = read;
    return true;
}

bool writeState(Steinberg_IBStream* stream, const Settings& s)
{
    if (stream == nullptr) return false;
    unsigned char bytes[kStateBytes];
    encodeState(s, bytes);
    Steinberg_int32 written = 0;
    // A stream that reports success but took fewer than 16 bytes counts as a failure.
    return stream->lpVtbl->write(stream, bytes, static_cast<Steinberg_int32>(kStateBytes), &written) ==
               Steinberg_kResultOk &&
           written == static_cast<Steinberg_int32>(kStateBytes);
}

double settingPlain(const Settings& s, std::size_t index)
{
    switch (index) {
        case kLevel:
            return s.level;
        case kBypass:
            return s.bypass;
        case kDelay:
            // The step is stored, not the time: step 5 reads as 250 ms.
            return s.delayStep * kDelayStepMs;
        default:
            return s.shape;
    }
}

void setSettingPlain(Settings& s, std::size_t index, double plain)
{
    switch (index) {
        case kLevel:
            s.level = static_cast<float>(plain);
            break;
        case kBypass:
            s.bypass = plain >= 0.5 ? 1 : 0;
            break;
        case kDelay:
            // Adding 0.5 rounds to the nearest step, so a quotient slightly below a whole number
            // does not fall to the step before: 250 / 50 + 0.5 = 5.5 gives 5.
            s.delayStep = static_cast<std::int32_t>(plain / kDelayStepMs + 0.5);
            break;
        default:
            s.shape = static_cast<std::int32_t>(plain + 0.5);
            break;
    }
}

}  // namespace stereofx
