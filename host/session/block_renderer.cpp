/*
 * Cuts a render of any length into process calls of at most one block, giving each call the
 * automation points that fall inside it. The renderer keeps its timeline position between render()
 * calls, while renderMono() builds the channels and a fresh renderer for a single signal.
 */
#include "host/session/block_renderer.h"

#include <algorithm>

namespace qvhost {

// The block size must be above 0, or render() would never advance.
BlockRenderer::BlockRenderer(PluginSession& session, std::int32_t blockSize, AutomationSchedule* schedule)
    : session_(session), blockSize_(blockSize), schedule_(schedule)
{
}

void BlockRenderer::render(const std::vector<float*>& inputs, const std::vector<float*>& outputs, std::int64_t frames)
{
    in_.resize(inputs.size());
    out_.resize(outputs.size());
    for (std::int64_t done = 0; done < frames;) {
        // With blocks of 512, 1200 frames go out as 512, 512 and 176.
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(blockSize_, frames - done));
        for (std::size_t c = 0; c < inputs.size(); ++c) in_[c] = inputs[c] + done;
        for (std::size_t c = 0; c < outputs.size(); ++c) out_[c] = outputs[c] + done;
        // A list for every call, empty without automation, as DAWs hand out.
        if (schedule_ != nullptr)
            schedule_->fill(changes_, position_, n);
        else
            changes_.clear();
        session_.process(in_.data(), out_.data(), n, changes_.changes());
        done += n;
        // Unlike done, this carries on into the next render() call, so schedule points count from
        // the first call.
        position_ += n;
    }
}

std::vector<float> renderMono(PluginSession& session, const std::vector<float>& input, std::int32_t blockSize,
                              AutomationSchedule* schedule)
{
    // The signal goes to every input channel; the first output channel comes back.
    const auto frames = input.size();
    // A negative channel count would turn into a huge size, hence the floor of 0.
    std::vector<std::vector<float>> in(static_cast<std::size_t>(std::max(session.inputChannels(), 0)), input);
    // At least one output, so out[0] exists for the return.
    std::vector<std::vector<float>> out(static_cast<std::size_t>(std::max(session.outputChannels(), 1)),
                                        std::vector<float>(frames));
    std::vector<float*> inPointers, outPointers;
    for (auto& c : in) inPointers.push_back(c.data());
    for (auto& c : out) outPointers.push_back(c.data());
    BlockRenderer renderer(session, blockSize, schedule);
    renderer.render(inPointers, outPointers, static_cast<std::int64_t>(frames));
    return std::move(out[0]);
}

}  // namespace qvhost
