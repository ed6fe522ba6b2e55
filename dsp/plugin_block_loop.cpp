// The engine's block loop. It gives the same bits as plugin_process_by_steps,
// with the state in locals and every step that cannot change within the
// block taken out of the loop:
// - the control-rate updates leave no marks, so the per-sample one is idle;
// - the increment smoother (coefficient 0) and the gains resting on their
//   targets are fixed points of their steps, checked on the bits;
// - with an increment in (0, 1) and the phase in [+0, 1), the phase stays
//   in (0, 2) before folding, so both floors reduce to a compare;
// - a feedback delay resting keeps its read position moving with the write
//   position, one cell per sample: resting on its target, or a hair short of
//   it where the snapping step gives its bits back (a fixed point, checked on
//   the bits; the split of that value is taken once, as every sample's would
//   be);
// - the count of a delay takes one truncation, and the snap test is a branch
//   the loop almost never takes, kept off the delay's dependency chain;
// - with the feedback gain exactly +0, v = (r * +0) + x is x itself whenever
//   r is finite and x is +0 or a normal number below 2^126; when every input
//   of the block and every ring cell the feedback reads qualify (checked four
//   at a time, however far back the read lies), x goes into the ring as it
//   is and the feedback read is skipped; the cells the silent path wrote
//   are counted (memo.clean_cells), so the check skips them;
// - what a block found steady stays so until a parameter, a reset or a new
//   rate: the record's memo keeps it, and blocks of one to three samples of
//   a quiet record take a lean path with nothing to set up;
// - a silent block runs in pipelined groups of four (group_loop): where no
//   delay value is -0 or infinite, a smoothing step taken on a value equal
//   to its target gives the target's bits, so the equality compare goes;
//   a group whose reads come within four cells of the ring's end, or whose
//   writes pass it, takes its splits and reads one sample at a time.
// Blocks outside these conditions go through the step-by-step path. This
// file is built once per instruction set (plugin_copies.h).
#include <cstdint>

#include "dsp/plugin.h"
#include "dsp/plugin_copies.h"
#include "dsp/plugin_steps.h"

#if defined(QV_ISA_AVX2)
#define QV_BLOCK_LOOP plugin_process_avx2
#else
#define QV_BLOCK_LOOP plugin_process_baseline
#endif

namespace {

// The value one smoothing step leads to, if a second step keeps its bits.
bool settled_step(const qv_smoother_coeffs* c, float value, float target, float* settled)
{
    *settled = target;
    if (qv_bits(value) == qv_bits(target)) return qv_bits(qv_smoother_step(c, target, target)) == qv_bits(target);
    const float v1 = qv_smoother_step(c, value, target);
    *settled = v1;
    return qv_bits(qv_smoother_step(c, v1, target)) == qv_bits(v1);
}

// An empty statement the compiler cannot move: it keeps a rarely taken branch
// from being turned into a select on the loop's dependency chain. The value
// stays in a floating-point register: "x" names those on x86, "w" on AArch64.
inline void keep_branch(float& v)
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __asm__("" : "+x"(v));
#elif defined(__GNUC__) && defined(__aarch64__)
    __asm__("" : "+w"(v));
#else
    (void)v;
#endif
}

// qv_smoother_step_snap on local coefficients.
inline float snap_step(float coeff, float snap_sq, float state, float target)
{
    float y = ((state - target) * coeff) + target;
    const float d = y - target;
    if (d * d <= snap_sq) [[unlikely]] {
        y = target;
        keep_branch(y);
    }
    return y;
}

// qv_smoother_step_snap on local coefficients, the branch left to the compiler.
inline float qv_smoother_step_snap_to(float coeff, float snap_sq, float state, float target)
{
    const float y = ((state - target) * coeff) + target;
    const float d = y - target;
    return d * d <= snap_sq ? target : y;
}

// qv_comb_split, with the floor and the count of a positive t below 2^31
// taken by one truncation, which is exact there.
inline void split_delay(float s, float offset, std::size_t length, std::size_t* whole, float* fraction)
{
    if (s > offset) {
        const float t = s - offset;
        if (t < 2147483648.0f) [[likely]] {
            const std::int32_t k = static_cast<std::int32_t>(t);
            *fraction = t - static_cast<float>(k);
            *whole = static_cast<std::size_t>(k);
            if (*whole >= length) [[unlikely]] {
                *whole = length;
                *fraction = 0.0f;
            }
            return;
        }
    }
    qv_comb_split(s, offset, length, whole, fraction);
}

// A sample that (r * +0) + x gives back unchanged for any finite r: +0 or a
// normal number below 2^126 (-0 and denormals may come back as other zeros).
inline bool passes_feedback_unchanged(float x)
{
    const std::uint32_t b = qv_bits(x);
    return b == 0u || ((b >> 23) & 0xFFu) - 1u < 252u;
}

// A cell whose interpolation with a neighbour like it cannot overflow.
inline bool below_2_126(float c) { return ((qv_bits(c) >> 23) & 0xFFu) <= 252u; }

typedef std::int32_t lanes_i4 __attribute__((vector_size(16)));

inline lanes_i4 bits_at(const float* at)
{
    lanes_i4 b;
    __builtin_memcpy(&b, at, sizeof b);
    return b;
}

inline bool none_set(lanes_i4 bad) { return (bad[0] | bad[1] | bad[2] | bad[3]) == 0; }

// passes_feedback_unchanged for n samples, four at a time.
bool all_pass_feedback_unchanged(const float* x, std::size_t n)
{
    lanes_i4 bad = {0, 0, 0, 0};
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const lanes_i4 b = bits_at(x + k);
        const lanes_i4 e = (b >> 23) & 0xFF;
        bad |= ((e < 1) | (e > 252)) & (b != 0);
    }
    bool ok = none_set(bad);
    for (; k < n; ++k) ok &= passes_feedback_unchanged(x[k]);
    return ok;
}

// below_2_126 for `count` cells from `from` on, four at a time.
bool all_below_2_126(const float* cells, std::size_t count)
{
    lanes_i4 bad = {0, 0, 0, 0};
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) bad |= ((bits_at(cells + k) >> 23) & 0xFF) > 252;
    bool ok = none_set(bad);
    for (; k < count; ++k) ok &= below_2_126(cells[k]);
    return ok;
}

// below_2_126 for the cells `from_age` to `to_age` samples back from the
// write position w (from_age <= to_age < length), oldest first.
bool ages_below_2_126(const float* ring, std::size_t length, std::size_t w, std::size_t from_age, std::size_t to_age)
{
    const std::size_t oldest = qv_delay_line_back(w, to_age, length);
    const std::size_t count = to_age - from_age + 1;
    const std::size_t to_end = length - oldest < count ? length - oldest : count;
    return all_below_2_126(ring + oldest, to_end) && all_below_2_126(ring, count - to_end);
}

// Whether the feedback term leaves every v of the block equal to its x: the
// gain is +0 and the resting feedback read meets only values below 2^126.
// The reads of the block start fb_whole + 1 cells back and move forward one
// cell per sample; the newest `clean` cells need no look.
bool feedback_is_silent(float fb_gain, const float* x, std::size_t n, const float* ring, std::size_t w,
                        std::size_t fb_whole, std::size_t length, std::size_t clean)
{
    if (qv_bits(fb_gain) != 0u || !all_pass_feedback_unchanged(x, n)) return false;
    if (clean >= length) return true;
    // The cells read from the block's start on, as they are before it.
    const std::size_t cells = n + 1 < length ? n + 1 : length;
    const std::size_t oldest_age = fb_whole + 1;
    if (oldest_age < length && oldest_age + 1 >= cells) {
        const std::size_t newest_age = oldest_age + 1 - cells;
        if (oldest_age < clean) return true;
        return ages_below_2_126(ring, length, w, newest_age > clean ? newest_age : clean, oldest_age);
    }
    // The reads run past the newest cell onto the oldest: every cell they may meet.
    const std::size_t first = qv_delay_line_before(qv_delay_line_back(w, fb_whole, length), length);
    const std::size_t to_end = length - first < cells ? length - first : cells;
    return all_below_2_126(ring + first, to_end) && all_below_2_126(ring, cells - to_end);
}

// A feedback delay off its target that one snapping step leaves as it is:
// the glide has stopped for good. Its split is taken as each step would.
bool fb_delay_frozen(qv_comb* c)
{
    const float v = c->fb_delay_value;
    if (qv_bits(qv_smoother_step_snap(&c->delay_smoother, v, c->fb_delay_target)) != qv_bits(v)) return false;
    split_delay(v * c->sample_rate, 1.0f, c->delay_line.length, &c->fb_whole, &c->fb_fraction);
    return true;
}

// What stays fixed over a steady block.
struct block_setup {
    float inc;    // increment smoother state for every sample
    float step;   // phase advance, in (0, 1)
    float blend;  // gains in effect
    float ff;
    float fb;
};

bool block_is_steady(const plugin* p, block_setup* g)
{
    const qv_comb* c = &p->comb;
    if (!settled_step(&p->lfo.inc_smoother, p->lfo.inc_value, p->lfo.inc_target, &g->inc) ||
        !settled_step(&c->blend_gain.smoother, c->blend_gain.value, c->blend_gain.target, &g->blend) ||
        !settled_step(&c->ff_gain.smoother, c->ff_gain.value, c->ff_gain.target, &g->ff) ||
        !settled_step(&c->fb_gain.smoother, c->fb_gain.value, c->fb_gain.target, &g->fb))
        return false;
    g->step = qv_phase_ramp_effective_inc(g->inc);
    return g->step > 0.0f && g->step < 1.0f && qv_bits(p->lfo.phase) < qv_bits(1.0f);
}

// Samples whose oscillator runs ahead of the delay: the phases run one after
// the other, the sines go four at a time.
constexpr std::size_t chunk = 64;

inline float advance_phase(float phase, float step)
{
    const float xs = step + phase;
    return xs < 1.0f ? xs : xs - 1.0f;
}

// Delay targets of the next m samples (m <= chunk), into `target` rounded up
// to whole groups of four; returns the new phase. The phases of a group go
// straight into one register, so no load waits on four narrow stores.
float delay_targets(float phase, float step, float depth, float centre, std::size_t m, float* target)
{
    for (std::size_t k = 0; k < m; k += 4) {
        qv_f4 f = {0.0f, 0.0f, 0.0f, 0.0f};
        f[0] = phase = advance_phase(phase, step);
        if (k + 1 < m) f[1] = phase = advance_phase(phase, step);
        if (k + 2 < m) f[2] = phase = advance_phase(phase, step);
        if (k + 3 < m) f[3] = phase = advance_phase(phase, step);
        const qv_f4 t = (qv_sin_turns_folded(f) * depth) + centre;
        __builtin_memcpy(&target[k], &t, sizeof t);
    }
    return phase;
}

// Blocks of fewer than four samples take their sines one at a time.
template <bool fb_moving, bool wide, bool fb_silent>
void run_steady_block(plugin* p, const float* x, float* y, std::size_t n, const block_setup& g)
{
    qv_comb* c = &p->comb;
    const float step = g.step;
    const float depth = p->mod_depth;
    const float centre = p->centre_delay;
    const float coeff = c->delay_smoother.coeff;
    const float snap_sq = c->delay_smoother.snap_sq;
    const float fs = c->sample_rate;
    const float fb_target = c->fb_delay_target;
    float* const ring = c->delay_line.buffer;
    const std::size_t length = c->delay_line.length;

    float phase = p->lfo.phase;
    float ff_target = c->ff_delay_target;
    float ff_value = c->ff_delay_value;
    std::size_t ff_whole = c->ff_whole;
    float ff_fraction = c->ff_fraction;
    float fb_value = c->fb_delay_value;
    std::size_t fb_whole = c->fb_whole;
    float fb_fraction = c->fb_fraction;
    std::size_t w = c->delay_line.write_index;
    // Cells of the feedback read while its delay rests.
    std::size_t fb_n = qv_delay_line_back(w, fb_whole, length);
    std::size_t fb_n1 = qv_delay_line_before(fb_n, length);

    alignas(16) float targets[chunk];
    for (std::size_t at = 0; at < n; at += chunk) {
        const std::size_t m = n - at < chunk ? n - at : chunk;
        if constexpr (wide) phase = delay_targets(phase, step, depth, centre, m, targets);
        for (std::size_t k = 0; k < m; ++k) {
            if constexpr (wide) {
                ff_target = targets[k];
            } else {
                phase = advance_phase(phase, step);
                ff_target = (qv_sin_turns_folded(phase) * depth) + centre;
            }
            if (!(ff_value == ff_target)) {
                ff_value = snap_step(coeff, snap_sq, ff_value, ff_target);
                split_delay(ff_value * fs, 0.0f, length, &ff_whole, &ff_fraction);
            }
            float v;
            if constexpr (fb_silent) {
                v = x[at + k];
            } else if constexpr (fb_moving) {
                if (!(fb_value == fb_target)) {
                    fb_value = snap_step(coeff, snap_sq, fb_value, fb_target);
                    split_delay(fb_value * fs, 1.0f, length, &fb_whole, &fb_fraction);
                }
                v = qv_comb_internal(qv_delay_line_read_at(ring, length, w, fb_whole, fb_fraction), g.fb, x[at + k]);
            } else {
                v = qv_comb_internal(qv_delay_line_interpolate(ring[fb_n], ring[fb_n1], fb_fraction), g.fb, x[at + k]);
                fb_n1 = fb_n;
                fb_n = qv_delay_line_next(fb_n, length);
            }
            w = qv_delay_line_next(w, length);
            ring[w] = v;
            const float r2 = qv_delay_line_read_at(ring, length, w, ff_whole, ff_fraction);
            y[at + k] = qv_comb_output(r2, g.ff, g.blend, v);
        }
    }

    p->lfo.phase = phase;
    c->ff_delay_target = ff_target;
    c->ff_delay_value = ff_value;
    c->ff_whole = ff_whole;
    c->ff_fraction = ff_fraction;
    c->fb_delay_value = fb_value;
    c->fb_whole = fb_whole;
    c->fb_fraction = fb_fraction;
    c->delay_line.write_index = w;
}

// The steady, silent block in groups of four samples (see the top). A group
// runs in three stages, each on another group so that their work overlaps:
// the phases and sines of the next group, the four smoothing steps of this
// one, and the splits, ring writes, reads and output of the previous one.
struct group_loop {
    const float* x;
    float* y;
    float* ring;
    std::size_t length;
    std::size_t w;  // write position
    float step, depth, centre, coeff, snap_sq, fs, ff, blend;
    float phase;
    float ff_value;
    std::size_t ff_whole;
    float ff_fraction;
    float last_target;

    // Delay targets of the four samples after `phase`. The phase rises by
    // each sum, so when the fourth stays below 1 none of them folds, and
    // the fold's compare stays off the chain of additions.
    qv_f4 targets()
    {
        qv_f4 f;
        f[0] = phase + step;
        f[1] = f[0] + step;
        f[2] = f[1] + step;
        f[3] = f[2] + step;
        if (f[3] >= 1.0f) [[unlikely]] {
            float q = phase;
            for (int k = 0; k < 4; ++k) f[k] = q = advance_phase(q, step);
        }
        phase = f[3];
        return (qv_sin_turns_folded(f) * depth) + centre;
    }

    // The four smoothing steps in their order. Two regimes need no step
    // to wait for the one before: where the target moves less than the snap
    // distance per sample (high sample rates), every step snaps onto its
    // target, so each starts from the target before it; elsewhere no step
    // snaps, and the steps run whole. The regime of the last group is tried
    // first; a group in neither runs one step at a time.
    bool snapping = false;

    bool all_snap(qv_f4 t, float from) const
    {
        qv_f4 before = __builtin_shufflevector(t, t, 0, 0, 1, 2);
        before[0] = from;
        const qv_f4 d = (((before - t) * coeff) + t) - t;
        return !qv_any(~((d * d) <= snap_sq));
    }

    qv_f4 smooth(qv_f4 t)
    {
        const float from = ff_value;
        last_target = t[3];
        ff_value = t[3];
        if (snapping) {
            if (all_snap(t, from)) return t;
            snapping = false;
        }
        const float t0 = t[0], t1 = t[1], t2 = t[2], t3 = t[3];
        const float v0 = ((from - t0) * coeff) + t0;
        const float v1 = ((v0 - t1) * coeff) + t1;
        const float v2 = ((v1 - t2) * coeff) + t2;
        const float v3 = ((v2 - t3) * coeff) + t3;
        qv_f4 v = {v0, v1, v2, v3};
        float s = v3;
        const qv_f4 d = v - t;
        if (qv_any(((d * d) <= snap_sq) & (qv_bits(v) != qv_bits(t)))) [[unlikely]] {
            if (all_snap(t, from)) {
                snapping = true;
                return t;
            }
            s = from;
            for (int k = 0; k < 4; ++k) v[k] = s = qv_smoother_step_snap_to(coeff, snap_sq, s, t[k]);
        }
        ff_value = s;
        return v;
    }

    // The cells the four reads interpolate between, after the writes at
    // cells first to first + 3: x0 at first + k - whole[k], x1 the one
    // before. The wholes of a group differ by at most one from the first
    // one's almost always, and then all eight cells lie in a window of six
    // that four loads cover; near the ring's ends, or for a delay that
    // moves faster, each cell is loaded on its own.
    [[gnu::always_inline]] void read_cells(std::int32_t first, qv_i4 whole, qv_f4* x0, qv_f4* x1) const
    {
        const std::int32_t len = static_cast<std::int32_t>(length);
        const qv_i4 delta = whole - whole[0];
        const qv_i4 up = delta == 1, same = delta == 0, down = delta == -1;
        std::int32_t base = first - whole[0];
        if (base < 0) base += len;
        if (base >= 2 && base + 4 < len && !qv_any(~(up | same | down))) [[likely]] {
            qv_u4 before2, before1, at0, after1;
            __builtin_memcpy(&before2, ring + base - 2, sizeof before2);
            __builtin_memcpy(&before1, ring + base - 1, sizeof before1);
            __builtin_memcpy(&at0, ring + base, sizeof at0);
            __builtin_memcpy(&after1, ring + base + 1, sizeof after1);
            const qv_u4 u = reinterpret_cast<qv_u4>(up), z = reinterpret_cast<qv_u4>(same),
                        d = reinterpret_cast<qv_u4>(down);
            *x0 = qv_from_bits((before1 & u) | (at0 & z) | (after1 & d));
            *x1 = qv_from_bits((before2 & u) | (before1 & z) | (at0 & d));
            return;
        }
        qv_i4 n = qv_i4{first, first + 1, first + 2, first + 3} - whole;
        n += (n < 0) & len;
        qv_i4 n1 = n - 1;
        n1 += (n1 < 0) & len;
        *x0 = qv_f4{ring[n[0]], ring[n[1]], ring[n[2]], ring[n[3]]};
        *x1 = qv_f4{ring[n1[0]], ring[n1[1]], ring[n1[2]], ring[n1[3]]};
    }

    // Splits, ring writes (v = x), reads and output of the group at `at`.
    [[gnu::always_inline]] void emit(std::size_t at, qv_f4 v)
    {
        const qv_f4 s = v * fs;
        const float near_end = static_cast<float>(length - 4);
        qv_f4 in;
        __builtin_memcpy(&in, x + at, sizeof in);
        // One range test: every whole below length - 4 (no read meets a
        // cell this group writes ahead of it) and no write past the ring's end.
        if (qv_any(~(s < near_end)) || w + 4 >= length) [[unlikely]] {
            emit_one_by_one(at, v);
            return;
        }
        const qv_f4 t = qv_from_bits(qv_bits(s) & reinterpret_cast<qv_u4>(s > 0.0f));  // +0 where s <= 0
        const qv_i4 whole = __builtin_convertvector(t, qv_i4);
        const qv_f4 fraction = t - __builtin_convertvector(whole, qv_f4);
        __builtin_memcpy(ring + w + 1, &in, sizeof in);
        qv_f4 x0, x1;
        read_cells(static_cast<std::int32_t>(w) + 1, whole, &x0, &x1);
        const qv_f4 r = x0 + fraction * (x1 - x0);
        const qv_f4 out = (r * ff) + (blend * in);
        __builtin_memcpy(y + at, &out, sizeof out);
        w += 4;
        ff_whole = static_cast<std::size_t>(whole[3]);
        ff_fraction = fraction[3];
    }

    void emit_one_by_one(std::size_t at, qv_f4 v)
    {
        for (int k = 0; k < 4; ++k) {
            const float xk = x[at + k];
            split_delay(v[k] * fs, 0.0f, length, &ff_whole, &ff_fraction);
            w = qv_delay_line_next(w, length);
            ring[w] = xk;
            const float r2 = qv_delay_line_read_at(ring, length, w, ff_whole, ff_fraction);
            y[at + k] = qv_comb_output(r2, ff, blend, xk);
        }
    }

    // All groups of the block, in the three stages; returns the samples done.
    std::size_t run(std::size_t n)
    {
        const std::size_t groups = n / 4;
        qv_f4 next = targets();
        qv_f4 previous = smooth(next);
        if (groups > 1) next = targets();
        for (std::size_t g = 1; g < groups; ++g) {
            const qv_f4 current = next;
            if (g + 1 < groups) next = targets();
            const qv_f4 v = smooth(current);
            emit(4 * (g - 1), previous);
            previous = v;
        }
        emit(4 * (groups - 1), previous);
        return 4 * groups;
    }
};

// Whether every smoothing step of the block may be taken, the equality
// compare left out: when the delay in effect equals its target, the step
// lands on the target's bits and the split gives what it gave before, as
// long as no value is -0 or infinite and the coefficients are what a sample
// rate gives. Rings too short for groups, or too long for exact counts in
// floats and 32-bit lanes, go one sample at a time.
bool groups_apply(const plugin* p)
{
    const qv_comb* c = &p->comb;
    const float big = 1.2676506e30f;  // 2^100: sums of these stay finite
    const auto fine = [&](float v) { return qv_abs(v) < big && qv_bits(v) != qv_sign_mask; };
    return fine(p->centre_delay) && qv_abs(p->mod_depth) < big && fine(c->ff_delay_value) &&
           c->delay_smoother.coeff >= 0.0f && c->delay_smoother.coeff < 1.0f && c->delay_smoother.snap_sq >= 0.0f &&
           c->delay_line.length >= 8 && c->delay_line.length <= (std::size_t{1} << 24);
}

void run_grouped_block(plugin* p, const float* x, float* y, std::size_t n, const block_setup& g)
{
    qv_comb* c = &p->comb;
    group_loop l{x,
                 y,
                 c->delay_line.buffer,
                 c->delay_line.length,
                 c->delay_line.write_index,
                 g.step,
                 p->mod_depth,
                 p->centre_delay,
                 c->delay_smoother.coeff,
                 c->delay_smoother.snap_sq,
                 c->sample_rate,
                 g.ff,
                 g.blend,
                 p->lfo.phase,
                 c->ff_delay_value,
                 c->ff_whole,
                 c->ff_fraction,
                 c->ff_delay_target};
    const std::size_t done = l.run(n);
    p->lfo.phase = l.phase;
    c->ff_delay_target = l.last_target;
    c->ff_delay_value = l.ff_value;
    c->ff_whole = l.ff_whole;
    c->ff_fraction = l.ff_fraction;
    c->delay_line.write_index = l.w;
    if (done < n) run_steady_block<false, false, true>(p, x + done, y + done, n - done, g);
}

// Blocks of one to three samples of a quiet record with a clean ring: the
// samples one by one, straight from the record and back, with nothing set up.
void run_few(plugin* p, const float* x, float* y, std::size_t n)
{
    qv_comb* c = &p->comb;
    qv_delay_line* l = &c->delay_line;
    const float step = qv_phase_ramp_effective_inc(p->lfo.inc_value);
    float phase = p->lfo.phase;
    float ff_target = c->ff_delay_target;
    float ff_value = c->ff_delay_value;
    std::size_t w = l->write_index;
    for (std::size_t k = 0; k < n; ++k) {
        phase = advance_phase(phase, step);
        ff_target = (qv_sin_turns_folded(phase) * p->mod_depth) + p->centre_delay;
        if (!(ff_value == ff_target)) {
            ff_value = snap_step(c->delay_smoother.coeff, c->delay_smoother.snap_sq, ff_value, ff_target);
            split_delay(ff_value * c->sample_rate, 0.0f, l->length, &c->ff_whole, &c->ff_fraction);
        }
        const float v = x[k];
        w = qv_delay_line_next(w, l->length);
        l->buffer[w] = v;
        const float r2 = qv_delay_line_read_at(l->buffer, l->length, w, c->ff_whole, c->ff_fraction);
        y[k] = qv_comb_output(r2, c->ff_gain.value, c->blend_gain.value, v);
    }
    p->lfo.phase = phase;
    c->ff_delay_target = ff_target;
    c->ff_delay_value = ff_value;
    l->write_index = w;
}

// The smoothers as a steady block leaves them: what the last one found.
void recall_setup(const plugin* p, block_setup* g)
{
    g->inc = p->lfo.inc_value;
    g->step = qv_phase_ramp_effective_inc(g->inc);
    g->blend = p->comb.blend_gain.value;
    g->ff = p->comb.ff_gain.value;
    g->fb = p->comb.fb_gain.value;
}

}  // namespace

void QV_BLOCK_LOOP(plugin* p, const float* const* inputs, float* const* outputs, std::size_t n)
{
    // A quiet record has nothing for the control-rate updates to take up.
    if (n - 1 < 3 && p->memo.steady == plugin_memo_quiet && p->memo.clean_cells >= p->comb.delay_line.length &&
        all_pass_feedback_unchanged(inputs[0], n)) {
        run_few(p, inputs[0], outputs[0], n);
        return;
    }
    qv_phase_ramp_update_coeffs_ctrl(&p->lfo);
    qv_comb_update_coeffs_ctrl(&p->comb);
    if (n == 0) return;
    block_setup g;
    if (p->memo.steady != 0u) {
        recall_setup(p, &g);
    } else if (block_is_steady(p, &g)) {
        // Every step of the block leaves these where the first puts them.
        p->lfo.inc_value = g.inc;
        p->comb.blend_gain.value = g.blend;
        p->comb.ff_gain.value = g.ff;
        p->comb.fb_gain.value = g.fb;
        p->memo.steady = plugin_memo_steady;
    } else {
        plugin_process_by_steps(p, inputs, outputs, n);  // its control-rate updates find nothing left to do
        p->memo.clean_cells = 0;
        return;
    }
    const float* x = inputs[0];
    float* y = outputs[0];
    qv_comb* c = &p->comb;
    const std::size_t length = c->delay_line.length;
    if (!(c->fb_delay_value == c->fb_delay_target) && !fb_delay_frozen(c)) {
        run_steady_block<true, true, false>(p, x, y, n, g);
        p->memo.clean_cells = 0;
        return;
    }
    if (qv_bits(g.fb) == 0u) p->memo.steady = plugin_memo_quiet;
    if (!feedback_is_silent(g.fb, x, n, c->delay_line.buffer, c->delay_line.write_index, c->fb_whole, length,
                            p->memo.clean_cells)) {
        if (n >= 4)
            run_steady_block<false, true, false>(p, x, y, n, g);
        else
            run_steady_block<false, false, false>(p, x, y, n, g);
        p->memo.clean_cells = 0;
        return;
    }
    if (n < 4)
        run_steady_block<false, false, true>(p, x, y, n, g);
    else if (groups_apply(p))
        run_grouped_block(p, x, y, n, g);
    else
        run_steady_block<false, true, true>(p, x, y, n, g);
    const std::size_t clean = p->memo.clean_cells + n;
    p->memo.clean_cells = clean < length ? clean : length;
}
