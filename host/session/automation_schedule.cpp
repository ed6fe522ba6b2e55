#include "host/session/automation_schedule.h"

#include <algorithm>
#include <unordered_map>

namespace qvhost {

void AutomationSchedule::add(const ParameterPoint& point)
{
    points_.push_back(point);
    settled_ = false;
}

void AutomationSchedule::settle()
{
    if (settled_) return;
    std::stable_sort(points_.begin(), points_.end(),
                     [](const ParameterPoint& a, const ParameterPoint& b) { return a.sample < b.sample; });
    // Keep the last of equal (sample, id) pairs, in the place of the first: a
    // queue holds one value per offset. One look-up per point, whatever the
    // number of parameters at one sample.
    std::vector<ParameterPoint> kept;
    kept.reserve(points_.size());
    std::unordered_map<Steinberg_Vst_ParamID, std::size_t> keptAt;  // of the points at the current sample
    for (const ParameterPoint& p : points_) {
        if (kept.empty() || kept.back().sample != p.sample) keptAt.clear();
        const auto [at, fresh] = keptAt.try_emplace(p.id, kept.size());
        if (fresh)
            kept.push_back(p);
        else
            kept[at->second].normalized = p.normalized;
    }
    points_ = std::move(kept);
    settled_ = true;
}

std::size_t AutomationSchedule::countFrom(std::int64_t end)
{
    settle();
    auto first = std::lower_bound(points_.begin(), points_.end(), end,
                                  [](const ParameterPoint& p, std::int64_t s) { return p.sample < s; });
    return static_cast<std::size_t>(points_.end() - first);
}

void AutomationSchedule::fill(ParameterChanges& changes, std::int64_t start, std::int32_t samples)
{
    settle();
    changes.clear();
    auto bySample = [](const ParameterPoint& p, std::int64_t s) { return p.sample < s; };
    auto it = std::lower_bound(points_.begin(), points_.end(), start, bySample);
    // Queues in the order their parameters first appear in the block.
    std::unordered_map<Steinberg_Vst_ParamID, ParamValueQueue*> queueOf;
    for (; it != points_.end() && it->sample < start + samples; ++it) {
        ParamValueQueue*& queue = queueOf[it->id];
        if (queue == nullptr) queue = &changes.add(it->id);
        queue->points.emplace_back(static_cast<std::int32_t>(it->sample - start), it->normalized);
    }
}

}  // namespace qvhost
