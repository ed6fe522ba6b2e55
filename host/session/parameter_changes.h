// Host-side IParameterChanges and IParamValueQueue for one block, for the
// tests and the command-line host. Reading them never allocates, so process
// calls that use them can be checked for heap use.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

// [audio] the module reads both only inside the process call that lends them;
// the host fills them before the call.
struct ParamValueQueue {
    const Steinberg_Vst_IParamValueQueueVtbl* lpVtbl;  // first member: this record is the queue
    Steinberg_Vst_ParamID id = 0;
    std::vector<std::pair<std::int32_t, double>> points;  // (sample offset, normalized value)
    bool refuseGetPoint = false;                          // getPoint answers kInvalidArgument
    int getPointCalls = 0;                                // how often the module looked at points

    explicit ParamValueQueue(Steinberg_Vst_ParamID paramId = 0);
    ParamValueQueue(const ParamValueQueue&) = delete;
    ParamValueQueue& operator=(const ParamValueQueue&) = delete;

    Steinberg_Vst_IParamValueQueue* queue() { return reinterpret_cast<Steinberg_Vst_IParamValueQueue*>(this); }
};

struct ParameterChanges {
    const Steinberg_Vst_IParameterChangesVtbl* lpVtbl;  // first member: this record is the list
    std::deque<ParamValueQueue> queues;                 // stable addresses
    std::vector<bool> nullAt;                           // getParameterData gives null for these indices

    ParameterChanges();
    ParameterChanges(const ParameterChanges&) = delete;
    ParameterChanges& operator=(const ParameterChanges&) = delete;

    // Adds a queue for `id` with its points, in order.
    ParamValueQueue& add(Steinberg_Vst_ParamID id, std::vector<std::pair<std::int32_t, double>> points = {});
    void clear();

    Steinberg_Vst_IParameterChanges* changes() { return reinterpret_cast<Steinberg_Vst_IParameterChanges*>(this); }
};

}  // namespace qvhost
