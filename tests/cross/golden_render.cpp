#include "tests/cross/golden_render.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/parameter_changes.h"
#include "tests/processor/processor_host.h"

namespace qvtest {

const std::vector<RenderCase>& goldenProcessorCases()
{
    static const std::vector<RenderCase> cases = {
#include "golden_cases.inc"
    };
    return cases;
}

std::vector<float> renderThroughBundle(const RenderCase& c, const std::vector<float>& input)
{
    Processor processor;
    processor.prepare(c.sampleRate);
    std::vector<float> output(input.size(), 0.0f);
    qvhost::ParameterChanges changes;
    std::size_t start = 0;
    for (std::size_t k = 0; k < c.blocks.size() && !::testing::Test::HasFatalFailure(); ++k) {
        changes.clear();
        for (const RenderQueue& q : c.queues)
            if (q.block == static_cast<std::int32_t>(k)) changes.add(q.id, q.points);
        processor.process(input.data() + start, output.data() + start, c.blocks[k], changes.changes());
        start += static_cast<std::size_t>(c.blocks[k]);
    }
    if (::testing::Test::HasFatalFailure()) output.clear();
    return output;
}

std::vector<float> readFloats(const std::string& path)
{
    std::vector<float> samples;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        float buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, sizeof(float), 4096, file)) > 0)
            samples.insert(samples.end(), buffer, buffer + n);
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
