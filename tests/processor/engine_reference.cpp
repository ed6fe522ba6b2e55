/*
 * Plays a whole input through one new engine, block after block, with each block's parameter calls
 * on either side of its audio. The engine keeps its state from block to block, and the block
 * lengths together must not exceed the input's length.
 */
#include "tests/processor/engine_reference.h"

#include <cstdlib>

#include "dsp/plugin.h"
#include "dsp/fp_mode_guard.h"

namespace qvtest {

std::vector<float> engineRender(float rate, const std::vector<EngineBlock>& blocks, const std::vector<float>& input)
{
    plugin engine{};
    plugin_init(&engine);
    plugin_set_parameter(&engine, 0, 3.0f);
    plugin_set_parameter(&engine, 1, 0.0f);
    plugin_set_sample_rate(&engine, rate);
    void* block = std::malloc(plugin_memory_size(&engine));
    plugin_attach_memory(&engine, block);
    plugin_reset(&engine);

    std::vector<float> output(input.size());
    std::size_t at = 0;
    for (const EngineBlock& b : blocks) {
        // Made anew for each block, so it also covers the parameter calls before and after the
        // audio.
        const FpModeGuard flushDenormals;
        for (const EngineCall& call : b.before) plugin_set_parameter(&engine, call.index, call.value);
        const float* in[1] = {input.data() + at};
        float* out[1] = {output.data() + at};
        plugin_process(&engine, in, out, static_cast<std::size_t>(b.samples));
        for (const EngineCall& call : b.after) plugin_set_parameter(&engine, call.index, call.value);
        at += static_cast<std::size_t>(b.samples);
    }
    std::free(block);
    return output;
}

}  // namespace qvtest
