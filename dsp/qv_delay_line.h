// Ring buffer of samples on a block its owner provides, read back between
// samples with linear interpolation.
#pragma once

#include <cstddef>

#include "dsp/qv_math.h"
#include "dsp/qv_isa.h"

static_assert(sizeof(std::size_t) == 8, "counts are 64-bit on every target");

struct qv_delay_line {
    float sample_rate;        // Hz, as last set
    std::size_t length;       // cells: ceil(max_delay * sample_rate) + 1
    float max_delay;          // seconds the ring must hold
    float* buffer;            // owner's block of `length` floats
    std::size_t write_index;  // cell of the newest sample
};

QV_ISA_BEGIN

// Largest cell count asked for: length * 4 stays far from wrapping, and a
// block of that size is never granted, so the owner does not process.
inline constexpr float qv_delay_line_max_cells = 1152921504606846976.0f;  // 2^60

// Cells for max_delay * fs samples. A product that is not positive (a sample
// rate of 0 or below, or NaN) needs none; an absurd one is capped.
inline std::size_t qv_delay_line_cells(float samples)
{
    const float c = qv_ceil_exact(samples);
    if (!(c > 0.0f)) return 0;
    if (c >= qv_delay_line_max_cells) return static_cast<std::size_t>(qv_delay_line_max_cells);
    return static_cast<std::size_t>(c);
}

inline void qv_delay_line_init(qv_delay_line* l, float max_delay) { l->max_delay = max_delay; }

inline void qv_delay_line_set_sample_rate(qv_delay_line* l, float fs)
{
    l->sample_rate = fs;
    l->length = qv_delay_line_cells(l->max_delay * fs) + 1;
}

inline std::size_t qv_delay_line_memory_size(const qv_delay_line* l) { return l->length * sizeof(float); }

inline void qv_delay_line_attach_memory(qv_delay_line* l, void* block) { l->buffer = static_cast<float*>(block); }

inline void qv_delay_line_fill(qv_delay_line* l, float value)
{
    for (std::size_t i = 0; i < l->length; ++i) l->buffer[i] = value;
    l->write_index = 0;
}

// Next cell after `index`, wrapping by a compare.
inline std::size_t qv_delay_line_next(std::size_t index, std::size_t length)
{
    const std::size_t n = index + 1;
    return n == length ? 0 : n;
}

inline void qv_delay_line_write(qv_delay_line* l, float sample)
{
    l->write_index = qv_delay_line_next(l->write_index, l->length);
    l->buffer[l->write_index] = sample;
}

// Cell `whole` samples back from `index`; whole <= length.
inline std::size_t qv_delay_line_back(std::size_t index, std::size_t whole, std::size_t length)
{
    return index >= whole ? index - whole : index + length - whole;
}

// The cell before `n`, one sample older, wrapping by a compare.
inline std::size_t qv_delay_line_before(std::size_t n, std::size_t length) { return n == 0 ? length - 1 : n - 1; }

// From cell value x0 a fraction of the way toward the older x1.
inline float qv_delay_line_interpolate(float x0, float x1, float fraction) { return x0 + fraction * (x1 - x0); }

// Sample whole + fraction back from the newest; whole <= length.
inline float qv_delay_line_read_at(const float* buffer, std::size_t length, std::size_t write_index, std::size_t whole,
                                   float fraction)
{
    const std::size_t n = qv_delay_line_back(write_index, whole, length);
    return qv_delay_line_interpolate(buffer[n], buffer[qv_delay_line_before(n, length)], fraction);
}

inline float qv_delay_line_read(const qv_delay_line* l, std::size_t whole, float fraction)
{
    return qv_delay_line_read_at(l->buffer, l->length, l->write_index, whole, fraction);
}

QV_ISA_END
