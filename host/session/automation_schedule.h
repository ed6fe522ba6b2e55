// Parameter points on the timeline of a render, handed out block by block
// as the queues of each process call.
#pragma once

#include <cstdint>
#include <vector>

#include "abi/vst3_abi.h"
#include "host/session/parameter_changes.h"

namespace qvhost {

struct ParameterPoint {
    std::int64_t sample = 0;  // position from the start of the render
    Steinberg_Vst_ParamID id = 0;
    double normalized = 0;
};

class AutomationSchedule {
public:
    // Points may come in any order; of two points for one parameter at the
    // same sample, the one added later wins.
    void add(const ParameterPoint& point);
    // The points of the block [start, start + samples), as one queue per
    // parameter with offsets from the block start. Replaces what `changes` held.
    void fill(ParameterChanges& changes, std::int64_t start, std::int32_t samples);
    // Points at or after `end`: they would never be rendered.
    std::size_t countFrom(std::int64_t end);

private:
    void settle();
    std::vector<ParameterPoint> points_;
    bool settled_ = true;
};

}  // namespace qvhost
