// Renders a processor case through the built bundle the way a host does:
// initialize, setupProcessing, both buses on, setActive, then one process call
// per block with that block's parameter queues.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvtest {

struct RenderQueue {
    std::int32_t block;
    Steinberg_Vst_ParamID id;
    std::vector<std::pair<std::int32_t, double>> points;  // (sample offset, normalized value)
};

struct RenderCase {
    const char* name;
    double sampleRate;
    const char* input;     // golden input file, relative to the data folder
    const char* expected;  // golden output file, relative to the data folder
    std::int32_t samples;
    std::vector<std::int32_t> blocks;  // block sizes, in order
    std::vector<RenderQueue> queues;
};

// The processor-level cases of the golden manifest.
const std::vector<RenderCase>& goldenProcessorCases();

// The output of `input` through a fresh processor; empty, with a fatal
// failure recorded, when the processor refuses a step.
std::vector<float> renderThroughBundle(const RenderCase& c, const std::vector<float>& input);

// Golden data folder: tests/data/golden of the source tree.
std::string goldenPath(const std::string& relative);

}  // namespace qvtest
