// How parameter values and state meet, whole:
// - processValues [audio] holds every plain value the audio thread has seen;
//   sharedValues [locked] is the copy that getState writes out and setState
//   fills; the engine hears a value only together with sharedValues.
// - lock is one byte, taken and freed by sequentially consistent exchanges.
//   The audio thread only tries it and never waits; getState and setState
//   [any] spin on it, yielding between tries, and hold it only to copy values.
// - The process call runs this pass twice on every call, active or not:
//   before the block's audio (the point at offset 0 of each queue) and after
//   it (the last point, when it lies inside the block). Each pass, in order:
//   1. tries the lock, once;
//   2. holding it, reconciles if a state operation ran since the last locked
//      pass (synced [locked] cleared): after a setState (stateLoaded
//      [locked]) the loaded values win over processValues and reach the
//      engine; otherwise automation that arrived while the lock was busy goes
//      into sharedValues and the engine. Then synced is set, stateLoaded
//      cleared;
//   3. only then asks the host's change list for its count, and applies each
//      queue's point: into processValues always, into sharedValues and the
//      engine when the lock is held;
//   4. releases the lock if it took it.
//   So a state operation the host starts while the pass asks its queues
//   waits for the pass, and sees what the pass applied.
// - So the engine and sharedValues agree after every locked pass, nothing on
//   the audio thread waits or allocates, and a state operation never sees a
//   half-written value.
#include "processor/process_params.h"

#include "processor/processor_instance.h"
#include "processor/state_lock.h"

namespace {

void tellEngine(pluginInstance* p, std::size_t dataIndex, float value)
{
    plugin_set_parameter(&p->engine, parameterInData[dataIndex].index, value);
}

// [audio, locked] brings processValues, sharedValues and the engine back in
// step after a state operation. Out of line: an idle pass never comes here.
[[gnu::noinline]] void reconcile(pluginInstance* p)
{
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        if (p->stateLoaded) {
            p->processValues[i] = p->sharedValues[i];
            tellEngine(p, i, p->processValues[i]);
        } else if (!(p->processValues[i] == p->sharedValues[i])) {  // NaN counts as differing
            // Automation that arrived while the lock was busy.
            p->sharedValues[i] = p->processValues[i];
            tellEngine(p, i, p->processValues[i]);
        }
    }
    p->synced = 1;
    p->stateLoaded = 0;
}

// The one point of a queue this pass looks at; false when there is none.
bool pointOfPass(Steinberg_Vst_IParamValueQueue* queue, ParamPass first, double* value)
{
    const Steinberg_Vst_IParamValueQueueVtbl* q = queue->lpVtbl;
    const Steinberg_int32 count = q->getPointCount(queue);
    if (count <= 0) return false;
    Steinberg_int32 offset = 0;
    if (first == ParamPass::beforeAudio)
        return q->getPoint(queue, 0, &offset, value) == Steinberg_kResultOk && offset == 0;
    return q->getPoint(queue, count - 1, &offset, value) == Steinberg_kResultOk && offset >= 1;
}

void applyQueue(pluginInstance* p, Steinberg_Vst_IParamValueQueue* queue, ParamPass first, bool locked)
{
    double normalized = 0.0;
    if (!pointOfPass(queue, first, &normalized)) return;
    // The host only sends ids the controller lists; anything else is skipped.
    const std::size_t i = parameterDataIndexOfId(queue->lpVtbl->getParameterId(queue));
    if (i == kParameterNotFound) return;
    const parameterData& record = parameterInData[i];
    const double plain = parameterAdjustPlain(record, parameterToPlain(record, normalized));
    // Intended, as the pass is defined: compared in double, not as floats, so a
    // value no float holds exactly (Amount 0.6) counts as new each time and the
    // engine is told the same float again, which changes no output bit.
    if (static_cast<double>(p->processValues[i]) == plain) return;
    const float value = static_cast<float>(plain);
    p->processValues[i] = value;
    if (locked) {
        p->sharedValues[i] = value;
        tellEngine(p, i, value);
    }
}

// Every queue of a host list with `count` of them. Out of line, so that an
// idle pass, with nothing from the host, costs its two exchanges and the
// host's count, with no frame for the loop.
[[gnu::noinline]] void applyChanges(pluginInstance* p, Steinberg_Vst_IParameterChanges* changes, Steinberg_int32 count,
                                    ParamPass first, bool locked)
{
    for (Steinberg_int32 i = 0; i < count; ++i) {
        Steinberg_Vst_IParamValueQueue* queue = changes->lpVtbl->getParameterData(changes, i);
        if (queue != nullptr) applyQueue(p, queue, first, locked);
    }
}

}  // namespace

void processParams(pluginInstance* p, const Steinberg_Vst_ProcessData* data, ParamPass first)
{
    const bool locked = stateLockTry(p->lock);
    // synced set means stateLoaded is clear: setting them again would change nothing.
    if (locked && p->synced == 0) reconcile(p);
    Steinberg_Vst_IParameterChanges* changes = data->inputParameterChanges;
    if (changes != nullptr) {
        const Steinberg_int32 count = changes->lpVtbl->getParameterCount(changes);
        if (count > 0) applyChanges(p, changes, count, first, locked);
    }
    if (locked) stateLockRelease(p->lock);
}
