// The engine driven directly, the way the process call drives it, for
// comparing the processor's audio with the engine's bit for bit.
#pragma once

#include <cstdint>
#include <vector>

namespace qvtest {

// One plugin_set_parameter call: engine index and plain value.
struct EngineCall {
    std::size_t index;
    float value;
};

// One block: its length and the calls made before and after its audio.
struct EngineBlock {
    std::int32_t samples;
    std::vector<EngineCall> before;
    std::vector<EngineCall> after;
};

// Defaults (3 Hz, 0 semitones) as initialize sets them, activation at `rate`,
// then the blocks in order over `input`; audio and block calls run with
// flush-to-zero and denormals-are-zero.
std::vector<float> engineRender(float rate, const std::vector<EngineBlock>& blocks, const std::vector<float>& input);

}  // namespace qvtest
