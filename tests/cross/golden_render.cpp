/*
 * Supplies the golden cases from an included table and renders one by feeding its blocks in order
 * to a new processor.
 */
#include "tests/cross/golden_render.h"

#include <gtest/gtest.h>

#include "host/session/parameter_changes.h"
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
    // A fatal assertion leaves only the function it fails in, so the loop checks for one before
    // each block.
    for (std::size_t k = 0; k < c.blocks.size() && !::testing::Test::HasFatalFailure(); ++k) {
        changes.clear();
        for (const RenderQueue& q : c.queues)
            if (q.block == static_cast<std::int32_t>(k)) changes.add(q.id, q.points);
        processor.process(input.data() + start, output.data() + start, c.blocks[k], changes.changes());
        // Blocks lie back to back and must fit the input together: sizes 64 and 32 start at 0 and
        // 64.
        start += static_cast<std::size_t>(c.blocks[k]);
    }
    // A partly rendered buffer would still have the full size, so emptying it marks the failure.
    if (::testing::Test::HasFatalFailure()) output.clear();
    return output;
}

std::string goldenPath(const std::string& relative) { return std::string(QV_GOLDEN_DIR) + "/" + relative; }

}  // namespace qvtest
