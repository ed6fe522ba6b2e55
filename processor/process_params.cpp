#include "processor/process_params.h"

#include "processor/processor_instance.h"
#include "processor/state_lock.h"

namespace {

void tellEngine(pluginInstance* p, std::size_t dataIndex, float value)
{
    plugin_set_parameter(&p->engine, parameterInData[dataIndex].index, value);
}

// [lock held] brings processValues, sharedValues and the engine back in step
// after a state operation.
void reconcile(pluginInstance* p)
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
}

// The one point of a queue this pass looks at; false when there is none.
bool pointOfPass(Steinberg_Vst_IParamValueQueue* queue, std::uint8_t first, double* value)
{
    const Steinberg_Vst_IParamValueQueueVtbl* q = queue->lpVtbl;
    const Steinberg_int32 count = q->getPointCount(queue);
    if (count <= 0) return false;
    Steinberg_int32 offset = 0;
    if (first) return q->getPoint(queue, 0, &offset, value) == Steinberg_kResultOk && offset == 0;
    return q->getPoint(queue, count - 1, &offset, value) == Steinberg_kResultOk && offset >= 1;
}

void applyQueue(pluginInstance* p, Steinberg_Vst_IParamValueQueue* queue, std::uint8_t first, bool locked)
{
    double normalized = 0.0;
    if (!pointOfPass(queue, first, &normalized)) return;
    // The host only sends ids the controller lists; anything else is skipped.
    const std::size_t info = parameterIndexOfId(queue->lpVtbl->getParameterId(queue));
    if (info == kParameterNotFound) return;
    const std::size_t i = parameterInfoToDataIndex[info];
    const parameterData& record = parameterInData[i];
    const double plain = parameterAdjustPlain(record, parameterToPlain(record, normalized));
    if (static_cast<double>(p->processValues[i]) == plain) return;
    const float value = static_cast<float>(plain);
    p->processValues[i] = value;
    if (locked) {
        p->sharedValues[i] = value;
        tellEngine(p, i, value);
    }
}

}  // namespace

bool processParams(pluginInstance* p, const Steinberg_Vst_ProcessData* data, std::uint8_t first)
{
    // A state operation since the last locked pass leaves this pass to catch
    // up. Read without the lock: one that lands after this look counts as a
    // missed lock, caught up by the next pass.
    const bool behind = p->synced.load(std::memory_order_relaxed) == 0;
#if defined(QV_TEST_FAULT_IGNORE_AUTOMATION)  // test-only broken build: automation is ignored
    Steinberg_Vst_IParameterChanges* changes = nullptr;
    (void)data;
#else
    Steinberg_Vst_IParameterChanges* changes = data->inputParameterChanges;
#endif
    const Steinberg_int32 count = changes != nullptr ? changes->lpVtbl->getParameterCount(changes) : 0;
    // Nothing to catch up and nothing from the host: the lock is left alone.
    if (count <= 0 && !behind) return false;
    const bool locked = stateLockTry(p->lock);
    if (locked) {
        if (p->synced.load(std::memory_order_relaxed) == 0) reconcile(p);
        p->synced.store(1, std::memory_order_relaxed);
        p->stateLoaded = 0;
    }
    for (Steinberg_int32 i = 0; i < count; ++i) {
        Steinberg_Vst_IParamValueQueue* queue = changes->lpVtbl->getParameterData(changes, i);
        if (queue != nullptr) applyQueue(p, queue, first, locked);
    }
    if (locked) stateLockRelease(p->lock);
    return count > 0;
}
