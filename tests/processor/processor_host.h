// A processor made through the built bundle's factory and driven the way a
// host drives it, for the host-level tests of this folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "abi/vst3_abi.h"
#include "host/session/memory_stream.h"
#include "host/session/parameter_changes.h"
#include "tests/support/bit_text.h"
#include "tests/processor/test_values.h"

namespace qvtest {

inline constexpr QvTuid kProcessorCid = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");

// Process data for one mono input bus and one mono output bus; buses,
// channels and counts can be changed before the call.
struct MonoBlock {
    float* inChannel[1];
    float* outChannel[1];
    Steinberg_Vst_AudioBusBuffers in{};
    Steinberg_Vst_AudioBusBuffers out{};
    Steinberg_Vst_ProcessData data{};

    MonoBlock(const float* input, float* output, std::int32_t samples,
              Steinberg_Vst_IParameterChanges* changes = nullptr);
};

class Processor {
public:
    Processor();  // created and initialized with a null context
    ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    void* component() const { return component_; }
    void* audio() const { return audio_; }
    const Steinberg_Vst_IComponentVtbl* c() const;
    const Steinberg_Vst_IAudioProcessorVtbl* a() const;

    // setupProcessing at `rate`, both buses on (unless told otherwise), setActive(true).
    void prepare(double rate, bool inputBus = true, bool outputBus = true);
    Steinberg_tresult setupProcessing(double rate);
    Steinberg_tresult setActive(bool state);

    Steinberg_tresult process(Steinberg_Vst_ProcessData& data);
    // One block of `input` into `output` (sized like it) through the process call.
    void process(const float* input, float* output, std::int32_t samples,
                 Steinberg_Vst_IParameterChanges* changes = nullptr);

    Blob state();                           // getState into a fresh stream
    Steinberg_tresult setState(Blob blob);  // setState from a fresh stream

private:
    void* component_ = nullptr;
    void* audio_ = nullptr;
};

// Deterministic noise in [-1, 1).
std::vector<float> noise(std::size_t n, std::uint32_t seed = 1);

// Output of `input` processed in blocks of `block` samples with no automation.
std::vector<float> render(Processor& p, const std::vector<float>& input, std::int32_t block);

// Index of the first sample whose bits differ, or -1.
std::ptrdiff_t firstDifference(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace qvtest
