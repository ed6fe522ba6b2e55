// Audio through a prepared session, block by block, with the automation of
// each block handed to its process call.
#pragma once

#include <cstdint>
#include <vector>

#include "host/session/automation_schedule.h"
#include "host/session/parameter_changes.h"
#include "host/session/plugin_session.h"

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

// One signal through a prepared session: fed to every input channel, the
// first output channel returned.
std::vector<float> renderMono(PluginSession& session, const std::vector<float>& input, std::int32_t blockSize,
                              AutomationSchedule* schedule = nullptr);

}  // namespace qvhost
