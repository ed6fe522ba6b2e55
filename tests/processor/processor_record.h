// A processor record made by the processor's own creation function, for tests
// that look inside the record: its members, and whether an operation left
// every byte of it as it was.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "processor/processor_create.h"
#include "processor/processor_instance.h"

namespace qvtest {

class RecordedProcessor {
public:
    RecordedProcessor()
    {
        void* obj = nullptr;
        EXPECT_EQ(pluginCreateInstance(Steinberg_FUnknown_iid.bytes, &obj), Steinberg_kResultOk);
        p = static_cast<pluginInstance*>(obj);
    }
    ~RecordedProcessor()
    {
        c()->terminate(p);
        c()->release(p);
    }
    RecordedProcessor(const RecordedProcessor&) = delete;
    RecordedProcessor& operator=(const RecordedProcessor&) = delete;

    const Steinberg_Vst_IComponentVtbl* c() const { return p->vtblIComponent; }
    const Steinberg_Vst_IAudioProcessorVtbl* a() const { return p->vtblIAudioProcessor; }
    void* audio() const { return &p->vtblIAudioProcessor; }

    // initialize with `context`, setupProcessing at `rate`, both buses, setActive(true).
    void prepare(double rate = 48000.0, Steinberg_FUnknown* context = nullptr)
    {
        ASSERT_EQ(c()->initialize(p, context), Steinberg_kResultOk);
        Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, 512, rate};
        ASSERT_EQ(a()->setupProcessing(audio(), &setup), Steinberg_kResultOk);
        c()->activateBus(p, Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, 1);
        c()->activateBus(p, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1);
        ASSERT_EQ(c()->setActive(p, 1), Steinberg_kResultOk);
    }

    // Every byte of the record, to compare before and after an operation.
    std::vector<unsigned char> snapshot() const
    {
        std::vector<unsigned char> bytes(sizeof(pluginInstance));
        std::memcpy(bytes.data(), static_cast<const void*>(p), sizeof(pluginInstance));
        return bytes;
    }

    pluginInstance* p = nullptr;
};

// True when the engine's parameter-dependent members are what a fresh
// engine told (rate, amount) holds.
inline ::testing::AssertionResult engineHolds(const plugin& engine, float rate, float amount)
{
    plugin expected{};
    plugin_init(&expected);
    plugin_set_parameter(&expected, 0, rate);
    plugin_set_parameter(&expected, 1, amount);
    if (engine.lfo.frequency == expected.lfo.frequency && engine.rate_term == expected.rate_term &&
        engine.amount_term == expected.amount_term && engine.centre_delay == expected.centre_delay &&
        engine.mod_depth == expected.mod_depth)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "engine has frequency " << engine.lfo.frequency << ", amount term "
                                         << engine.amount_term << "; expected " << rate << " Hz, " << amount
                                         << " semitones";
}

}  // namespace qvtest
