/*
 * Drives the processor as a host would, through its component and audio interfaces. Construction
 * creates and initializes it, prepare sets the rate, switches the buses and activates it, and the
 * destructor deactivates, terminates and releases it. State travels through memory streams. For
 * whole signals, render cuts the input into process calls and firstDifference compares two
 * results.
 */
#include "tests/processor/processor_host.h"

#include <bit>
#include <cstdio>
#include <string>

#include "tests/support/plugin_bundle.h"
#include "tests/support/seeded_noise.h"

namespace qvtest {

// The bus structures point into this object, so a copy would still refer to the original's
// channels. The const_cast is needed because the channel pointers are not const.
MonoBlock::MonoBlock(const float* input, float* output, std::int32_t samples, Steinberg_Vst_IParameterChanges* changes)
    : inChannel{const_cast<float*>(input)}, outChannel{output}
{
    in.numChannels = 1;
    in.channelBuffers32 = inChannel;
    out.numChannels = 1;
    out.channelBuffers32 = outChannel;
    data.processMode = Steinberg_Vst_kRealtime;
    data.symbolicSampleSize = Steinberg_Vst_kSample32;
    data.numSamples = samples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
}

Processor::Processor()
{
    component_ = create(kProcessorCid, Steinberg_Vst_IComponent_iid);
    if (component_ == nullptr) {
        ADD_FAILURE() << "no processor";
        // Later calls would go through a null component; the destructor returns early in the same
        // case.
        return;
    }
    EXPECT_EQ(table<Steinberg_FUnknown>(component_)
                  ->queryInterface(component_, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio_),
              Steinberg_kResultOk);
    EXPECT_EQ(c()->initialize(component_, nullptr), Steinberg_kResultOk);
}

Processor::~Processor()
{
    if (component_ == nullptr) return;
    // Deactivated before terminate, with both interfaces released only after that, the component
    // last.
    c()->setActive(component_, 0);
    c()->terminate(component_);
    if (audio_ != nullptr) a()->release(audio_);
    c()->release(component_);
}

const Steinberg_Vst_IComponentVtbl* Processor::c() const { return table<Steinberg_Vst_IComponent>(component_); }
const Steinberg_Vst_IAudioProcessorVtbl* Processor::a() const { return table<Steinberg_Vst_IAudioProcessor>(audio_); }

Steinberg_tresult Processor::setupProcessing(double rate)
{
    // 4096 is the largest block announced, so process calls should stay within it.
    Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 4096, rate};
    return a()->setupProcessing(audio_, &setup);
}

Steinberg_tresult Processor::setActive(bool state) { return c()->setActive(component_, state ? 1 : 0); }

void Processor::prepare(double rate, bool inputBus, bool outputBus)
{
    ASSERT_EQ(setupProcessing(rate), Steinberg_kResultOk);
    ASSERT_EQ(c()->activateBus(component_, Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, inputBus),
              Steinberg_kResultOk);
    ASSERT_EQ(c()->activateBus(component_, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, outputBus),
              Steinberg_kResultOk);
    ASSERT_EQ(setActive(true), Steinberg_kResultOk);
}

Steinberg_tresult Processor::process(Steinberg_Vst_ProcessData& data) { return a()->process(audio_, &data); }

void Processor::process(const float* input, float* output, std::int32_t samples,
                        Steinberg_Vst_IParameterChanges* changes)
{
    MonoBlock block(input, output, samples, changes);
    ASSERT_EQ(process(block.data), Steinberg_kResultOk);
}

Blob Processor::state()
{
    qvhost::MemoryStream stream;
    EXPECT_EQ(c()->getState(component_, stream.stream()), Steinberg_kResultOk);
    return stream.bytes;
}

Steinberg_tresult Processor::setState(Blob blob)
{
    qvhost::MemoryStream stream(std::move(blob));
    return c()->setState(component_, stream.stream());
}

// The multiplier is odd, so different seeds stay different modulo 2^32, and seed 0 gives 1 rather
// than 0.
std::vector<float> noise(std::size_t n, std::uint32_t seed) { return qvtest::seededNoise(n, seed * 2654435761u + 1); }

std::vector<float> render(Processor& p, const std::vector<float>& input, std::int32_t block)
{
    std::vector<float> out(input.size());
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block)) {
        // The last block takes what is left: 10 samples in blocks of 4 run as 4, 4 and 2. The
        // block size must be positive, or the loop would not advance.
        const auto n = static_cast<std::int32_t>(std::min<std::size_t>(block, input.size() - at));
        p.process(input.data() + at, out.data() + at, n);
    }
    return out;
}

std::ptrdiff_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    // Unequal lengths count as a difference at index 0, even if one is a prefix of the other.
    if (a.size() != b.size()) return 0;
    // Bits are compared rather than values, so 0.0 and -0.0 differ while two identical NaNs match.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i]))
            return static_cast<std::ptrdiff_t>(i);
    return -1;
}

}  // namespace qvtest
