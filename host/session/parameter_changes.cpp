/*
 * Provides the call tables for a block's parameter changes: a list of queues, each with one
 * parameter's points. The host fills the records through add or directly, and the module reads
 * them back through the tables. Both constructors install their table in the first member, which
 * is what lets self turn an interface pointer back into its record.
 */
#include "host/session/parameter_changes.h"

namespace qvhost {

namespace {

template <class T>
T& self(void* p)
{
    return *static_cast<T*>(p);
}

// Both records live on the host side for the whole block: no counting.
Steinberg_tresult SMTG_STDCALL noInterface(void*, const Steinberg_TUID, void** obj)
{
    *obj = nullptr;
    return Steinberg_kNoInterface;
}
Steinberg_uint32 SMTG_STDCALL one(void*) { return 1; }

Steinberg_Vst_ParamID SMTG_STDCALL queueId(void* p) { return self<ParamValueQueue>(p).id; }

Steinberg_int32 SMTG_STDCALL queuePointCount(void* p)
{
    return static_cast<Steinberg_int32>(self<ParamValueQueue>(p).points.size());
}

Steinberg_tresult SMTG_STDCALL queueGetPoint(void* p, Steinberg_int32 index, Steinberg_int32* sampleOffset,
                                             Steinberg_Vst_ParamValue* value)
{
    ParamValueQueue& q = self<ParamValueQueue>(p);
    // Counted before the checks, so refused and out-of-range requests show up as well.
    ++q.getPointCalls;
    if (q.refuseGetPoint || index < 0 || static_cast<std::size_t>(index) >= q.points.size())
        return Steinberg_kInvalidArgument;
    *sampleOffset = q.points[static_cast<std::size_t>(index)].first;
    *value = q.points[static_cast<std::size_t>(index)].second;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL queueAddPoint(void* p, Steinberg_int32 sampleOffset, Steinberg_Vst_ParamValue value,
                                             Steinberg_int32* index)
{
    ParamValueQueue& q = self<ParamValueQueue>(p);
    // Points are kept in the order they arrive and are not sorted by offset, so whoever adds them
    // must do so in time order. The index handed back is the last one.
    q.points.emplace_back(sampleOffset, value);
    if (index != nullptr) *index = static_cast<Steinberg_int32>(q.points.size() - 1);
    return Steinberg_kResultOk;
}

constinit const Steinberg_Vst_IParamValueQueueVtbl kQueueVtbl = {
    .queryInterface = noInterface,
    .addRef = one,
    .release = one,
    .getParameterId = queueId,
    .getPointCount = queuePointCount,
    .getPoint = queueGetPoint,
    .addPoint = queueAddPoint,
};

Steinberg_int32 SMTG_STDCALL changesCount(void* p)
{
    return static_cast<Steinberg_int32>(self<ParameterChanges>(p).queues.size());
}

Steinberg_Vst_IParamValueQueue* SMTG_STDCALL changesData(void* p, Steinberg_int32 index)
{
    ParameterChanges& c = self<ParameterChanges>(p);
    if (index < 0 || static_cast<std::size_t>(index) >= c.queues.size()) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    // nullAt may be shorter than queues; indices beyond its end count as not nulled.
    if (i < c.nullAt.size() && c.nullAt[i]) return nullptr;
    return c.queues[i].queue();
}

Steinberg_Vst_IParamValueQueue* SMTG_STDCALL changesAdd(void* p, const Steinberg_Vst_ParamID* id,
                                                        Steinberg_int32* index)
{
    ParameterChanges& c = self<ParameterChanges>(p);
    // An id already in the list gets its existing queue back, so adding the same id twice through
    // the interface yields one queue. ParameterChanges::add makes no such search and appends a
    // second queue for a repeated id.
    for (std::size_t i = 0; i < c.queues.size(); ++i)
        if (c.queues[i].id == *id) {
            if (index != nullptr) *index = static_cast<Steinberg_int32>(i);
            return c.queues[i].queue();
        }
    ParamValueQueue& q = c.add(*id);
    if (index != nullptr) *index = static_cast<Steinberg_int32>(c.queues.size() - 1);
    return q.queue();
}

constinit const Steinberg_Vst_IParameterChangesVtbl kChangesVtbl = {
    .queryInterface = noInterface,
    .addRef = one,
    .release = one,
    .getParameterCount = changesCount,
    .getParameterData = changesData,
    .addParameterData = changesAdd,
};

}  // namespace

ParamValueQueue::ParamValueQueue(Steinberg_Vst_ParamID paramId) : lpVtbl(&kQueueVtbl), id(paramId) {}

ParameterChanges::ParameterChanges() : lpVtbl(&kChangesVtbl) {}

ParamValueQueue& ParameterChanges::add(Steinberg_Vst_ParamID id, std::vector<std::pair<std::int32_t, double>> points)
{
    // Growing a deque at its end leaves existing elements where they are, so queue pointers handed
    // out earlier stay valid. A vector could not hold this type, as it can be neither copied nor
    // moved.
    ParamValueQueue& q = queues.emplace_back(id);
    q.points = std::move(points);
    return q;
}

void ParameterChanges::clear()
{
    // Destroys the queues, so pointers taken from changesData or add must not be used after this.
    queues.clear();
    nullAt.clear();
}

}  // namespace qvhost
