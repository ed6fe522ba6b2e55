// Audio through a prepared session, block by block, with the automation of
// each block handed to its process call.
#pragma once

#include <cstdint>
#include <vector>

#include "host/automation_schedule.h"
#include "host/parameter_changes.h"
#include "host/plugin_session.h"

namespace qvhost {

class BlockRenderer {
public:
    // `schedule` may be null; it must outlive the renderer.
    BlockRenderer(PluginSession& session, std::int32_t blockSize, AutomationSchedule* schedule = nullptr);

    // Renders `frames` samples of each channel, continuing the timeline: a
    // block starts at every multiple of the block size from the first call.
    // Callers hand over whole blocks except at the very end.
    void render(const std::vector<float*>& inputs, const std::vector<float*>& outputs, std::int64_t frames);
    std::int64_t position() const { return position_; }

private:
    PluginSession& session_;
    std::int32_t blockSize_;
    AutomationSchedule* schedule_;
    ParameterChanges changes_;
    std::vector<float*> in_;
    std::vector<float*> out_;
    std::int64_t position_ = 0;
};

// Chunks of interleaved frames, as audio files hold them, through a
// renderer: split into the plug-in's input channels and the output channels
// joined again. Where a side has one channel on both ends (a mono file into
// a mono plug-in; a mono output) the plug-in works on the interleaved buffer
// itself, with no copy.
class InterleavedRenderer {
public:
    // Chunks of up to `frames` frames of `fileChannels` channels. `pick` is
    // the file channel every plug-in input takes, or -1 for channel c into
    // input c (the counts then match).
    InterleavedRenderer(BlockRenderer& renderer, std::size_t frames, int fileChannels, int pick, int inputChannels,
                        int outputChannels);

    // Where the next chunk's interleaved input frames go.
    float* input() { return fileIn_.data(); }
    // Renders the first `frames` frames of input() into `output`, which
    // holds that many interleaved frames of the output channels.
    void render(std::int64_t frames, float* output);

private:
    BlockRenderer& renderer_;
    std::size_t fileChannels_;
    int pick_;
    std::vector<float> fileIn_;
    std::vector<std::vector<float>> in_;   // per channel, unless the plug-in reads fileIn_
    std::vector<std::vector<float>> out_;  // per channel, unless the plug-in writes the output
    std::vector<float*> inPointers_;
    std::vector<float*> outPointers_;
};

// One signal through a prepared session: fed to every input channel, the
// first output channel returned.
std::vector<float> renderMono(PluginSession& session, const std::vector<float>& input, std::int32_t blockSize,
                              AutomationSchedule* schedule = nullptr);

}  // namespace qvhost
