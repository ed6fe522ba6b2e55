/*
 * Opens the LV2 module of the built bundle and drives a plug-in instance through its descriptor.
 * The module is loaded on first use and stays open; a failed load gives a null descriptor, which
 * the constructor reports as a test failure. The control ports point at the instance's own fields,
 * while the audio ports are connected again before each run. Activation is remembered so that the
 * destructor can deactivate before cleanup.
 */
#include "tests/lv2/lv2_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace qvtest {

namespace {

constexpr std::uint32_t kPortRate = 2;
constexpr std::uint32_t kPortAmount = 3;

LV2_Descriptor_Function entry()
{
    static const LV2_Descriptor_Function function = [] {
        const std::string binary = lv2BundlePath() + "/qv_vibrato_fx.so";
        void* module = dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) return LV2_Descriptor_Function{};
        return reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"));
    }();
    return function;
}

}  // namespace

const std::string& lv2BundlePath()
{
    static const std::string path = QV_LV2_BUNDLE;
    return path;
}

const LV2_Descriptor* lv2Descriptor(std::uint32_t index)
{
    const LV2_Descriptor_Function function = entry();
    return function == nullptr ? nullptr : function(index);
}

Lv2Plugin::Lv2Plugin(double sampleRate, bool activateNow)
{
    const LV2_Descriptor* d = lv2Descriptor();
    if (d == nullptr) {
        ADD_FAILURE() << "no lv2_descriptor in " << lv2BundlePath();
        return;
    }
    const LV2_Feature* const none[] = {nullptr};
    handle_ = d->instantiate(d, sampleRate, lv2BundlePath().c_str(), none);
    if (handle_ == nullptr) return;
    // The port keeps this address, so a new value in the field reaches the next run without
    // another call.
    d->connect_port(handle_, kPortRate, &rate);
    d->connect_port(handle_, kPortAmount, &amount);
    if (activateNow) activate();
}

Lv2Plugin::~Lv2Plugin()
{
    if (handle_ == nullptr) return;
    if (active_) deactivate();
    lv2Descriptor()->cleanup(handle_);
}

void Lv2Plugin::activate()
{
    lv2Descriptor()->activate(handle_);
    active_ = true;
}

void Lv2Plugin::deactivate()
{
    lv2Descriptor()->deactivate(handle_);
    active_ = false;
}

void Lv2Plugin::run(const float* input, float* output, std::uint32_t samples)
{
    const LV2_Descriptor* d = lv2Descriptor();
    d->connect_port(handle_, 0, const_cast<float*>(input));
    d->connect_port(handle_, 1, output);
    d->run(handle_, samples);
}

// With blocks {64, 100} and 200 samples the runs are 64, 100 and 36. The list must not be empty,
// and at least one size must be above zero, or the loop never ends.
std::vector<float> Lv2Plugin::render(const std::vector<float>& input, const std::vector<std::uint32_t>& blocks)
{
    std::vector<float> output(input.size());
    std::size_t at = 0;
    for (std::size_t k = 0; at < input.size(); ++k) {
        const std::uint32_t block = blocks[k % blocks.size()];
        const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(block, input.size() - at));
        run(input.data() + at, output.data() + at, n);
        at += n;
    }
    return output;
}

}  // namespace qvtest
