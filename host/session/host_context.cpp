/*
 * Provides the two host objects a plugin can call back: an application that gives its name and a
 * component handler that accepts edits and restarts without acting on them. Both are static C
 * structs pointing at constant function tables, so they hold no state, and callers share the same
 * instances.
 */
#include "host/session/host_context.h"

namespace qvhost {

namespace {

// Static objects: counts have no effect.
Steinberg_uint32 SMTG_STDCALL staticCount(void*) { return 1; }

// queryInterface of an object with one interface besides FUnknown.
template <const QvTuid& Iid>
Steinberg_tresult SMTG_STDCALL queryOne(void* self, const Steinberg_TUID iid, void** obj)
{
    // FUnknown and the one interface share a single pointer, so self answers for both.
    const bool offered = qvTuidEquals(iid, Steinberg_FUnknown_iid) || qvTuidEquals(iid, Iid);
    *obj = offered ? self : nullptr;
    return offered ? Steinberg_kResultOk : Steinberg_kNoInterface;
}

Steinberg_tresult SMTG_STDCALL applicationGetName(void*, Steinberg_Vst_TChar* name)
{
    // Copies at most 127 characters, leaving the last place of a 128-character buffer for the
    // terminating zero.
    int i = 0;
    for (; kHostName[i] != 0 && i < 127; ++i) name[i] = kHostName[i];
    name[i] = 0;
    return Steinberg_kResultOk;
}

// This host offers no host-side objects (messages, attribute lists).
Steinberg_tresult SMTG_STDCALL applicationCreateInstance(void*, Steinberg_TUID, Steinberg_TUID, void** obj)
{
    *obj = nullptr;
    return Steinberg_kResultFalse;
}

// The plugin calls through this table by position, in the order the interface fixes.
constinit const Steinberg_Vst_IHostApplicationVtbl kApplicationVtbl = {
    .queryInterface = queryOne<Steinberg_Vst_IHostApplication_iid>,
    .addRef = staticCount,
    .release = staticCount,
    .getName = applicationGetName,
    .createInstance = applicationCreateInstance,
};
// constinit has it ready before any code runs, whatever the order of static initialisation.
constinit Steinberg_Vst_IHostApplication application = {&kApplicationVtbl};

// Serves both beginEdit and endEdit, which share a signature.
Steinberg_tresult SMTG_STDCALL handlerEdit(void*, Steinberg_Vst_ParamID) { return Steinberg_kResultOk; }
Steinberg_tresult SMTG_STDCALL handlerPerformEdit(void*, Steinberg_Vst_ParamID, Steinberg_Vst_ParamValue)
{
    return Steinberg_kResultOk;
}
Steinberg_tresult SMTG_STDCALL handlerRestart(void*, Steinberg_int32) { return Steinberg_kResultOk; }

constinit const Steinberg_Vst_IComponentHandlerVtbl kHandlerVtbl = {
    .queryInterface = queryOne<Steinberg_Vst_IComponentHandler_iid>,
    .addRef = staticCount,
    .release = staticCount,
    .beginEdit = handlerEdit,
    .performEdit = handlerPerformEdit,
    .endEdit = handlerEdit,
    .restartComponent = handlerRestart,
};
constinit Steinberg_Vst_IComponentHandler handler = {&kHandlerVtbl};

}  // namespace

// The cast works because every interface table begins with the three FUnknown entries.
Steinberg_FUnknown* hostContext() { return reinterpret_cast<Steinberg_FUnknown*>(&application); }

// The caller owns nothing here: release has no effect on the static object.
Steinberg_Vst_IComponentHandler* componentHandler() { return &handler; }

}  // namespace qvhost
