#include "host/session/automation_schedule.h"

#include <algorithm>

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
    // Keep the last of equal (sample, id) pairs: a queue holds one value per offset.
    std::vector<ParameterPoint> kept;
    for (const ParameterPoint& p : points_) {
        bool replaced = false;
        for (auto k = kept.rbegin(); k != kept.rend() && k->sample == p.sample; ++k)
            if (k->id == p.id) {
                k->normalized = p.normalized;
                replaced = true;
                break;
            }
        if (!replaced) kept.push_back(p);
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
    for (; it != points_.end() && it->sample < start + samples; ++it) {
        ParamValueQueue* queue = nullptr;
        for (ParamValueQueue& q : changes.queues)
            if (q.id == it->id) queue = &q;
        if (queue == nullptr) queue = &changes.add(it->id);
        queue->points.emplace_back(static_cast<std::int32_t>(it->sample - start), it->normalized);
    }
}

}  // namespace qvhost
