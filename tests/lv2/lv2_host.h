// The LV2 module loaded as an LV2 host loads it: dlopen on the binary in the
// bundle, lv2_descriptor, and the descriptor's operations only.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

// The built module, opened once for the test program.
const LV2_Descriptor* lv2Descriptor(std::uint32_t index = 0);
const std::string& lv2BundlePath();

// One instance, its ports connected to its own control values and to the
// buffers of each run.
class Lv2Plugin {
public:
    explicit Lv2Plugin(double sampleRate, bool activate = true);
    ~Lv2Plugin();
    Lv2Plugin(const Lv2Plugin&) = delete;
    Lv2Plugin& operator=(const Lv2Plugin&) = delete;
    bool ok() const { return handle_ != nullptr; }

    float rate = 3.0f;  // the control ports, read by every run
    float amount = 0.0f;

    void run(const float* input, float* output, std::uint32_t samples);
    void activate();
    void deactivate();
    // `input` in runs of the given sizes, repeated until the input ends.
    std::vector<float> render(const std::vector<float>& input, const std::vector<std::uint32_t>& blocks);

private:
    LV2_Handle handle_ = nullptr;
    bool active_ = false;
};

}  // namespace qvtest
