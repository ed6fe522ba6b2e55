// Each copy of the block loop against plugin_process_by_steps, the module
// operations one call per step: millions of samples with random block sizes,
// parameter changes, resets and sample rates, compared bit for bit in the
// output and in every state member after every block.
#include <algorithm>
#include <cmath>
#include <random>

#include "dsp/plugin.h"
#include "dsp_test_support.h"

namespace {

bool same_bits(float a, float b) { return std::isnan(a) ? std::isnan(b) : bits_of(a) == bits_of(b); }

// Inside a comparing function of records a and b: returns its failure, naming
// the member, at the first member that differs.
#define RETURN_UNLESS_SAME_FLOAT(member)                                                          \
    if (!same_bits(a.member, b.member))                                                           \
    return testing::AssertionFailure() << #member << ": " << hexBits(bits_of(a.member)) << " vs " \
                                       << hexBits(bits_of(b.member))
#define RETURN_UNLESS_SAME(member) \
    if (a.member != b.member) return testing::AssertionFailure() << #member << ": " << a.member << " vs " << b.member

testing::AssertionResult same_coeffs(const qv_smoother_coeffs& a, const qv_smoother_coeffs& b)
{
    RETURN_UNLESS_SAME_FLOAT(fs_2pi);
    RETURN_UNLESS_SAME_FLOAT(coeff);
    RETURN_UNLESS_SAME_FLOAT(snap_sq);
    RETURN_UNLESS_SAME_FLOAT(cutoff);
    RETURN_UNLESS_SAME_FLOAT(snap_threshold);
    RETURN_UNLESS_SAME(changed);
    return testing::AssertionSuccess();
}

testing::AssertionResult same_gain(const qv_smoothed_gain& a, const qv_smoothed_gain& b)
{
    if (auto r = same_coeffs(a.smoother, b.smoother); !r) return r;
    RETURN_UNLESS_SAME_FLOAT(value);
    RETURN_UNLESS_SAME_FLOAT(target);
    return testing::AssertionSuccess();
}

// What the block loop's memo claims of the record it processes holds: a
// steady record has settled gains and increment, a quiet one a resting
// feedback delay at gain +0, and the clean cells are below 2^126.
testing::AssertionResult memo_holds(const plugin& p)
{
    const plugin_loop_memo& m = p.memo;
    if (m.steady != 0u) {
        const auto settled = [](const qv_smoothed_gain& g) {
            return bits_of(qv_smoother_step(&g.smoother, g.value, g.target)) == bits_of(g.value);
        };
        if (!settled(p.comb.blend_gain) || !settled(p.comb.ff_gain) || !settled(p.comb.fb_gain) ||
            bits_of(qv_smoother_step(&p.lfo.inc_smoother, p.lfo.inc_value, p.lfo.inc_target)) !=
                bits_of(p.lfo.inc_value))
            return testing::AssertionFailure() << "memo: steady, but a smoother still moves";
    }
    if (m.steady == plugin_memo_quiet) {
        const qv_comb& c = p.comb;
        const bool rests = c.fb_delay_value == c.fb_delay_target ||
                           bits_of(qv_smoother_step_snap(&c.delay_smoother, c.fb_delay_value, c.fb_delay_target)) ==
                               bits_of(c.fb_delay_value);
        if (!rests || bits_of(c.fb_gain.value) != 0u)
            return testing::AssertionFailure() << "memo: quiet, but the feedback moves or has a gain";
    }
    const qv_delay_line& l = p.comb.delay_line;
    if (m.clean_cells > l.length) return testing::AssertionFailure() << "memo: more clean cells than the ring has";
    for (std::size_t age = 0; age < m.clean_cells; ++age) {
        const std::size_t cell = (l.write_index + l.length - age) % l.length;
        if (((bits_of(l.buffer[cell]) >> 23) & 0xFFu) > 252u)
            return testing::AssertionFailure()
                   << "memo: cell " << cell << " counted clean, holds " << hexBits(bits_of(l.buffer[cell]));
    }
    return testing::AssertionSuccess();
}

// A member added to the engine's records must join the list below: the sizes
// of the records as the list knows them.
static_assert(sizeof(qv_smoother_coeffs) == 24 && sizeof(qv_smoothed_gain) == 32);
static_assert(sizeof(qv_phase_ramp) == 48 && sizeof(qv_delay_line) == 40 && sizeof(qv_comb) == 216);
static_assert(sizeof(plugin_loop_memo) == 16 && sizeof(plugin) == 296);

// Every member of the record, and the ring's cells in place of its pointer.
// The memo belongs to the block loop alone: the step-by-step path leaves it
// as it is, so it is checked on the fast record for what it claims.
testing::AssertionResult same_state(const plugin& a, const plugin& b)
{
    if (auto r = memo_holds(a); !r) return r;
    if (auto r = same_coeffs(a.lfo.inc_smoother, b.lfo.inc_smoother); !r) return r << " (inc_smoother)";
    RETURN_UNLESS_SAME_FLOAT(lfo.inc_value);
    RETURN_UNLESS_SAME_FLOAT(lfo.period);
    RETURN_UNLESS_SAME_FLOAT(lfo.inc_target);
    RETURN_UNLESS_SAME_FLOAT(lfo.frequency);
    RETURN_UNLESS_SAME_FLOAT(lfo.frequency_used);
    RETURN_UNLESS_SAME_FLOAT(lfo.phase);
    RETURN_UNLESS_SAME_FLOAT(comb.delay_line.sample_rate);
    RETURN_UNLESS_SAME(comb.delay_line.length);
    RETURN_UNLESS_SAME_FLOAT(comb.delay_line.max_delay);
    RETURN_UNLESS_SAME(comb.delay_line.write_index);
    for (std::size_t i = 0; i < a.comb.delay_line.length; ++i)
        if (!same_bits(a.comb.delay_line.buffer[i], b.comb.delay_line.buffer[i]))
            return testing::AssertionFailure() << "ring cell " << i;
    if (auto r = same_gain(a.comb.blend_gain, b.comb.blend_gain); !r) return r << " (blend_gain)";
    if (auto r = same_gain(a.comb.ff_gain, b.comb.ff_gain); !r) return r << " (ff_gain)";
    if (auto r = same_gain(a.comb.fb_gain, b.comb.fb_gain); !r) return r << " (fb_gain)";
    if (auto r = same_coeffs(a.comb.delay_smoother, b.comb.delay_smoother); !r) return r << " (delay_smoother)";
    RETURN_UNLESS_SAME_FLOAT(comb.ff_delay_value);
    RETURN_UNLESS_SAME_FLOAT(comb.fb_delay_value);
    RETURN_UNLESS_SAME_FLOAT(comb.sample_rate);
    RETURN_UNLESS_SAME(comb.ff_whole);
    RETURN_UNLESS_SAME_FLOAT(comb.ff_fraction);
    RETURN_UNLESS_SAME(comb.fb_whole);
    RETURN_UNLESS_SAME_FLOAT(comb.fb_fraction);
    RETURN_UNLESS_SAME_FLOAT(comb.ff_delay_target);
    RETURN_UNLESS_SAME_FLOAT(comb.fb_delay_target);
    RETURN_UNLESS_SAME_FLOAT(centre_delay);
    RETURN_UNLESS_SAME_FLOAT(mod_depth);
    RETURN_UNLESS_SAME_FLOAT(rate_term);
    RETURN_UNLESS_SAME_FLOAT(amount_term);
    return testing::AssertionSuccess();
}

class random_session {
public:
    explicit random_session(std::uint32_t seed) : rng_(seed) {}

    float sample_rate()
    {
        const float common[] = {8000.0f, 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
        if (chance(0.5)) return common[pick(0, 7)];
        return std::uniform_real_distribution<float>(8000.0f, 192000.0f)(rng_);
    }
    float rate() { return chance(0.1) ? (chance(0.5) ? 1.0f : 10.0f) : uniform(1.0f, 10.0f); }
    float amount() { return chance(0.2) ? static_cast<float>(pick(0, 2)) : uniform(0.0f, 2.0f); }
    std::size_t block_size()
    {
        if (chance(0.1)) return 0;
        if (chance(0.4)) return static_cast<std::size_t>(pick(1, 8));
        return static_cast<std::size_t>(pick(1, 4096));
    }
    // Noise with the odd special value: signed zeros, denormals, huge, NaN and infinities.
    float sample()
    {
        if (chance(0.999)) return uniform(-1.0f, 1.0f);
        const float special[] = {0.0f,
                                 -0.0f,
                                 1e-40f,
                                 -1e-40f,
                                 3e38f,
                                 -3e38f,
                                 std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
        return special[pick(0, 8)];
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

// Two engines fed the same calls: one processes with a copy of the block
// loop, the other step by step.
struct engine_pair {
    running_engine fast;
    running_engine steps;
    plugin_process_fn fast_process;

    engine_pair(plugin_process_fn loop, float fs, float rate, float amount)
        : fast(fs, rate, amount), steps(fs, rate, amount), fast_process(loop)
    {
    }

    void set_parameter(std::size_t index, float value)
    {
        plugin_set_parameter(&fast.p, index, value);
        plugin_set_parameter(&steps.p, index, value);
    }
    void activate(float fs)
    {
        fast.activate(fs);
        steps.activate(fs);
    }
    void reset()
    {
        plugin_reset(&fast.p);
        plugin_reset(&steps.p);
    }

    // One block through both: the first sample or state member that differs.
    testing::AssertionResult process(const std::vector<float>& in)
    {
        const std::size_t n = in.size();
        out_fast.assign(n, -2.0f);
        out_steps.assign(n, -3.0f);
        const float* x = in.data();
        float* yf = out_fast.data();
        float* ys = out_steps.data();
        fast_process(&fast.p, &x, &yf, n);
        plugin_process_by_steps(&steps.p, &x, &ys, n);
        for (std::size_t i = 0; i < n; ++i)
            if (!same_bits(out_fast[i], out_steps[i]))
                return testing::AssertionFailure() << "sample " << i << ": " << hexBits(bits_of(out_fast[i])) << " vs "
                                                   << hexBits(bits_of(out_steps[i]));
        return same_state(fast.p, steps.p);
    }

private:
    std::vector<float> out_fast, out_steps;
};

// Blocks whose feedback term is not silent, where the random sessions rarely
// go: huge neighbours of opposite sign left at the end of one block (their
// interpolation overflows into the next), -0 and denormals at the start of a
// block, at Amount 0 where the feedback reads the newest cells.
class EngineEquivalence : public testing::TestWithParam<engine_path> {
protected:
    void SetUp() override { SKIP_UNLESS_RUNS_HERE(GetParam()); }
    plugin_process_fn loop() const { return GetParam().process; }
};

TEST_P(EngineEquivalence, FeedbackEdgeCasesAtBlockEdges)
{
    const std::vector<std::vector<float>> blocks_of_cases[] = {
        {{0.5f, 3e38f, -3e38f}, {1.0f, 0.25f}},
        {{0.5f, -3e38f}, {3e38f}, {1.0f}},
        {{0.5f}, {-0.0f, 0.25f}, {-1e-40f}, {1e-40f, 0.5f}},
        {{-0.5f}, {-0.0f}, {-0.0f, -0.0f, -0.0f, -0.0f}},
    };
    for (bool ftz : {false, true}) {
        ftz_daz_scope mode(ftz);
        for (const auto& blocks : blocks_of_cases) {
            engine_pair e(loop(), 48000.0f, 3.0f, 0.0f);
            for (const std::vector<float>& in : blocks) ASSERT_TRUE(e.process(in));
        }
    }
}

// A feedback read far behind the write position that wraps around the
// ring's end within the block and meets, at the ring's start, a huge pair of
// opposite sign written a ring length earlier: their interpolation
// overflows, so the feedback term is not silent there.
TEST_P(EngineEquivalence, FeedbackReadWrappingOntoHugeCellsAtTheRingStart)
{
    ftz_daz_scope mode;
    engine_pair e(loop(), 48000.0f, 3.0f, 2.0f);
    const std::size_t length = e.fast.p.comb.delay_line.length;
    const std::size_t behind = e.fast.p.comb.fb_whole;
    ASSERT_GT(behind, 4u);
    // Sample k goes into cell (k + 1) mod length: the pair lands in cells 0 and 1.
    std::vector<float> first(length + 1, 0.25f);
    first[length - 1] = 3e38f;
    first[length] = -3e38f;
    ASSERT_TRUE(e.process(first));
    // The next block's feedback reads start `behind` cells back and run past the ring's end.
    ASSERT_TRUE(e.process(std::vector<float>(behind + 64, 0.25f)));
}

// A feedback delay off its target that one snapping step gives back
// unchanged.
bool glide_frozen(const plugin& p)
{
    const qv_comb& c = p.comb;
    return !(c.fb_delay_value == c.fb_delay_target) &&
           bits_of(qv_smoother_step_snap(&c.delay_smoother, c.fb_delay_value, c.fb_delay_target)) ==
               bits_of(c.fb_delay_value);
}

// Parameter changes after the reset, at high sample rates and slow rates,
// run long enough for the feedback delay's glide to freeze a hair short of
// its target; then a second change glides on from the frozen value.
TEST_P(EngineEquivalence, GlideFrozenShortOfItsTarget)
{
    struct change {
        float fs, rate, amount, second_amount;
    };
    const change cases[] = {
        {96000.0f, 3.0f, 2.0f, 1.5f}, {192000.0f, 3.0f, 2.0f, 1.0f}, {192000.0f, 1.0f, 2.0f, 1.25f},
        {48000.0f, 1.0f, 1.0f, 2.0f}, {44100.0f, 1.0f, 2.0f, 1.5f},
    };
    std::uint32_t seed = 7;
    for (const change& k : cases) {
        SCOPED_TRACE(testing::Message() << k.fs << " Hz, Rate " << k.rate << ", Amount " << k.amount);
        random_session r(seed++);
        ftz_daz_scope mode;
        engine_pair e(loop(), k.fs, 3.0f, 0.0f);
        std::vector<float> in;
        const auto run_for = [&](float seconds) {
            for (std::size_t done = 0, total = static_cast<std::size_t>(seconds * k.fs); done < total;) {
                in.resize(std::min(r.block_size(), total - done));
                for (float& x : in) x = r.uniform(-1.0f, 1.0f);
                ASSERT_TRUE(e.process(in)) << "in the block from sample " << done;
                done += in.size();
            }
        };
        run_for(0.01f);
        e.set_parameter(plugin_param_rate, k.rate);
        e.set_parameter(plugin_param_amount, k.amount);
        run_for(1.0f);
        EXPECT_TRUE(glide_frozen(e.steps.p)) << "the fixture no longer reaches a frozen glide";
        e.set_parameter(plugin_param_amount, k.second_amount);
        run_for(0.3f);
    }
}

// Delays that reach the ring's end: an Amount above its range swings the
// delay past the 0.04 s the ring holds, so reads meet the newest and the
// oldest cells and the guard holds the count at the ring's length; at
// 192 kHz every smoothing step snaps, at 96 kHz some do.
TEST_P(EngineEquivalence, DelaysReachingTheRingsEnd)
{
    struct run {
        float fs, rate, amount;
    };
    const run runs[] = {
        {48000.0f, 1.0f, 2.2f}, {44100.0f, 1.0f, 2.5f}, {96000.0f, 1.0f, 2.2f}, {192000.0f, 1.5f, 2.0f}};
    random_session r(99);
    for (const run& k : runs) {
        SCOPED_TRACE(testing::Message() << k.fs << " Hz, Rate " << k.rate << ", Amount " << k.amount);
        ftz_daz_scope mode;
        engine_pair e(loop(), k.fs, k.rate, k.amount);
        std::vector<float> in;
        for (std::size_t done = 0; done < static_cast<std::size_t>(1.5f * k.fs); done += in.size()) {
            in.resize(r.block_size());
            for (float& x : in) x = r.uniform(-1.0f, 1.0f);
            ASSERT_TRUE(e.process(in)) << "in the block from sample " << done;
        }
    }
}

TEST_P(EngineEquivalence, BlockLoopMatchesStepByStep)
{
    constexpr std::size_t total = 3'000'000;
    std::size_t done = 0;
    std::size_t blocks = 0;
    for (std::uint32_t seed = 1; done < total; ++seed) {
        random_session r(seed);
        const bool ftz = r.chance(0.8);
        engine_pair e(loop(), r.sample_rate(), r.rate(), r.amount());
        ftz_daz_scope mode(ftz);
        std::vector<float> in;
        for (std::size_t session_end = done + 200'000; done < session_end && done < total; ++blocks) {
            if (r.chance(0.15)) e.set_parameter(plugin_param_rate, r.rate());
            if (r.chance(0.15)) e.set_parameter(plugin_param_amount, r.amount());
            if (r.chance(0.01)) e.set_parameter(static_cast<std::size_t>(r.pick(2, 9)), r.uniform(-5.0f, 5.0f));
            if (r.chance(0.01)) e.reset();
            if (r.chance(0.005)) e.activate(r.sample_rate());
            in.resize(r.block_size());
            for (float& x : in) x = r.sample();
            ASSERT_TRUE(e.process(in)) << "seed " << seed << ", block " << blocks;
            done += in.size();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, EngineEquivalence, testing::ValuesIn(block_loop_copies()),
                         [](const auto& info) { return std::string(info.param.name); });

// The module runs the AVX2 copy where the processor has it, else the
// baseline; a build without the AVX2 copy always runs the baseline.
TEST(EngineCopies, ChosenAtLoadByTheProcessor)
{
#if defined(QV_ENGINE_AVX2_COPY)
    EXPECT_EQ(plugin_process_chosen(), plugin_cpu_runs_avx2() ? &plugin_process_avx2 : &plugin_process_baseline);
#else
    EXPECT_EQ(plugin_process_chosen(), &plugin_process_baseline);
#endif
}

}  // namespace
