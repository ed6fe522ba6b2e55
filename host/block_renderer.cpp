/*
 * Cuts audio of any length into blocks for a plug-in session. BlockRenderer does the cutting and
 * carries the timeline position from call to call, so automation continues where the last call
 * ended. InterleavedRenderer puts interleaved chunks around it: the caller fills input(), then
 * calls render(). renderMono runs one whole signal through a BlockRenderer of its own, starting at
 * position 0.
 */
#include "host/block_renderer.h"

#include <algorithm>

namespace qvhost {

BlockRenderer::BlockRenderer(PluginSession& session, std::int32_t blockSize, AutomationSchedule* schedule)
    : session_(session), blockSize_(blockSize), schedule_(schedule)
{
}

void BlockRenderer::render(const std::vector<float*>& inputs, const std::vector<float*>& outputs, std::int64_t frames)
{
    in_.resize(inputs.size());
    out_.resize(outputs.size());
    for (std::int64_t done = 0; done < frames;) {
        // 1000 frames at block size 512 give blocks of 512 and 488. The block size must be above
        // zero, as the loop advances by n.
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
        position_ += n;
    }
}

InterleavedRenderer::InterleavedRenderer(BlockRenderer& renderer, std::size_t frames, int fileChannels, int pick,
                                         int inputChannels, int outputChannels)
    : renderer_(renderer),
      fileChannels_(static_cast<std::size_t>(std::max(fileChannels, 0))),
      pick_(pick),
      fileIn_(frames * fileChannels_)
{
    const auto ins = static_cast<std::size_t>(std::max(inputChannels, 0));
    const auto outs = static_cast<std::size_t>(std::max(outputChannels, 0));
    // The plug-in then reads fileIn_ itself; in_ stays empty, which makes the splitting loop in
    // render() do nothing.
    if (ins == 1 && fileChannels_ == 1) {
        inPointers_.push_back(fileIn_.data());
    } else {
        // Sized once, here: the pointers taken from these buffers stay valid only as long as none
        // of them is resized.
        in_.assign(ins, std::vector<float>(frames));
        for (auto& c : in_) inPointers_.push_back(c.data());
    }
    if (outs == 1) {
        outPointers_.push_back(nullptr);  // the caller's buffer, set per chunk
    } else {
        out_.assign(outs, std::vector<float>(frames));
        for (auto& c : out_) outPointers_.push_back(c.data());
    }
}

void InterleavedRenderer::render(std::int64_t frames, float* output)
{
    const auto count = static_cast<std::size_t>(frames);
    for (std::size_t c = 0; c < in_.size(); ++c) {
        // With a stereo file and pick 1, frame 3 of every input comes from fileIn_[3 * 2 + 1],
        // that is index 7.
        const std::size_t from = pick_ >= 0 ? static_cast<std::size_t>(pick_) : c;
        for (std::size_t i = 0; i < count; ++i) in_[c][i] = fileIn_[i * fileChannels_ + from];
    }
    // An empty out_ with one pointer means a single output channel, written straight to the
    // caller. Without outputs both are empty and the caller's buffer is left as it was.
    if (out_.empty() && !outPointers_.empty()) outPointers_[0] = output;
    renderer_.render(inPointers_, outPointers_, frames);
    for (std::size_t c = 0; c < out_.size(); ++c)
        for (std::size_t i = 0; i < count; ++i) output[i * out_.size() + c] = out_[c][i];
}

std::vector<float> renderMono(PluginSession& session, const std::vector<float>& input, std::int32_t blockSize,
                              AutomationSchedule* schedule)
{
    // The signal goes to every input channel; the first output channel comes back.
    const auto frames = input.size();
    std::vector<std::vector<float>> in(static_cast<std::size_t>(std::max(session.inputChannels(), 0)), input);
    // At least one buffer even if the session reports no outputs, because out[0] is returned.
    std::vector<std::vector<float>> out(static_cast<std::size_t>(std::max(session.outputChannels(), 1)),
                                        std::vector<float>(frames));
    std::vector<float*> inPointers, outPointers;
    for (auto& c : in) inPointers.push_back(c.data());
    for (auto& c : out) outPointers.push_back(c.data());
    BlockRenderer renderer(session, blockSize, schedule);
    renderer.render(inPointers, outPointers, static_cast<std::int64_t>(frames));
    // An element of a local vector is not moved implicitly; without std::move the samples would be
    // copied.
    return std::move(out[0]);
}

}  // namespace qvhost
