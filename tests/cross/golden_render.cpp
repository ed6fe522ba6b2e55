#include "tests/cross/golden_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "host/parameter_changes.h"
#include "tests/support/plugin_bundle.h"

namespace qvtest {

namespace {

constexpr QvTuid kProcessorCid = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");

}  // namespace

const std::vector<RenderCase>& goldenProcessorCases()
{
    static const std::vector<RenderCase> cases = {
#include "golden_cases.inc"
    };
    return cases;
}

std::vector<float> renderThroughBundle(const RenderCase& c, const std::vector<float>& input)
{
    void* component = create(kProcessorCid, Steinberg_Vst_IComponent_iid);
    if (component == nullptr) {
        ADD_FAILURE() << "no processor";
        return {};
    }
    auto* comp = table<Steinberg_Vst_IComponent>(component);
    void* audio = nullptr;
    comp->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio);
    auto* proc = audio ? table<Steinberg_Vst_IAudioProcessor>(audio) : nullptr;

    const std::int32_t largest = *std::max_element(c.blocks.begin(), c.blocks.end());
    Steinberg_Vst_ProcessSetup setup{Steinberg_Vst_kRealtime, Steinberg_Vst_kSample32, std::max(largest, 1),
                                     c.sampleRate};
    const bool ready = proc != nullptr && comp->initialize(component, nullptr) == Steinberg_kResultOk &&
                       proc->setupProcessing(audio, &setup) == Steinberg_kResultOk &&
                       comp->activateBus(component, Steinberg_Vst_kAudio, Steinberg_Vst_kInput, 0, 1) ==
                           Steinberg_kResultOk &&
                       comp->activateBus(component, Steinberg_Vst_kAudio, Steinberg_Vst_kOutput, 0, 1) ==
                           Steinberg_kResultOk &&
                       comp->setActive(component, 1) == Steinberg_kResultOk;
    std::vector<float> output(input.size(), 0.0f);
    if (ready) {
        proc->setProcessing(audio, 1);
        qvhost::ParameterChanges changes;
        std::size_t start = 0;
        for (std::size_t k = 0; k < c.blocks.size(); ++k) {
            changes.clear();
            for (const RenderQueue& q : c.queues)
                if (q.block == static_cast<std::int32_t>(k)) changes.add(q.id, q.points);
            // Channels point into the buffers; an empty block still gets a valid address.
            float* in = const_cast<float*>(input.data()) + start;
            float* out = output.data() + start;
            Steinberg_Vst_AudioBusBuffers inBus{};
            Steinberg_Vst_AudioBusBuffers outBus{};
            inBus.numChannels = 1;
            inBus.channelBuffers32 = &in;
            outBus.numChannels = 1;
            outBus.channelBuffers32 = &out;
            Steinberg_Vst_ProcessData data{};
            data.processMode = Steinberg_Vst_kRealtime;
            data.symbolicSampleSize = Steinberg_Vst_kSample32;
            data.numSamples = c.blocks[k];
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = changes.changes();
            if (proc->process(audio, &data) != Steinberg_kResultOk) ADD_FAILURE() << c.name << ": block " << k;
            start += static_cast<std::size_t>(c.blocks[k]);
        }
        proc->setProcessing(audio, 0);
        comp->setActive(component, 0);
    } else {
        ADD_FAILURE() << c.name << ": the processor refused to get ready";
        output.clear();
    }
    if (proc != nullptr) proc->release(audio);
    comp->terminate(component);
    comp->release(component);
    return output;
}

std::vector<float> readFloats(const std::string& path)
{
    std::vector<float> samples;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        float buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, sizeof(float), 4096, file)) > 0) samples.insert(samples.end(), buffer, buffer + n);
        std::fclose(file);
    }
    return samples;
}

bool writeFloats(const std::string& path, const std::vector<float>& samples)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(samples.data(), sizeof(float), samples.size(), file) == samples.size();
    return std::fclose(file) == 0 && ok;
}

std::string goldenPath(const std::string& relative) { return std::string(QV_GOLDEN_DIR) + "/" + relative; }

}  // namespace qvtest
