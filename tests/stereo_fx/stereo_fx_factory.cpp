/*
 * Answers the host's questions about the module's classes and creates their objects, all from the
 * FactoryClasses table it is given. A host counts the rows, reads each row's class id by index,
 * and passes an id to createInstance, which searches the table for it and asks the table's create
 * function for the object. The class info calls share one index rule, so a row's parity tells
 * processor from controller throughout. The factory itself is a single static record that changes
 * nothing after it is set up.
 */
#include "tests/stereo_fx/stereo_fx_factory.h"

#include <cstring>

namespace stereofx {

namespace {

struct Factory {
    const Steinberg_IPluginFactory3Vtbl* lpVtbl;  // first, so the record is its interface
    const FactoryClasses* classes;
};
const FactoryClasses& classesOf(void* self) { return *static_cast<Factory*>(self)->classes; }

Steinberg_tresult SMTG_STDCALL queryInterface(void* self, const Steinberg_TUID iid, void** obj)
{
    // The function table has the IPluginFactory3 layout, but that id is refused, so hosts stay
    // with the slots of the two earlier forms.
    const bool offered = qvTuidEquals(iid, Steinberg_FUnknown_iid) || qvTuidEquals(iid, Steinberg_IPluginFactory_iid) ||
                         qvTuidEquals(iid, Steinberg_IPluginFactory2_iid);
    *obj = offered ? self : nullptr;
    return offered ? Steinberg_kResultOk : Steinberg_kNoInterface;
}

// Serves as both addRef and release: the factory is static, so there is no count to keep and
// nothing to free.
Steinberg_uint32 SMTG_STDCALL staticCount(void*) { return 1; }

Steinberg_tresult SMTG_STDCALL getFactoryInfo(void*, Steinberg_PFactoryInfo* info)
{
    if (info == nullptr) return Steinberg_kInvalidArgument;
    std::strcpy(info->vendor, "Quorvel tests");
    std::strcpy(info->url, "");
    std::strcpy(info->email, "");
    info->flags = 0;
    return Steinberg_kResultOk;
}

// Rows 2k and 2k + 1: the processor and the controller of class k.
Steinberg_int32 SMTG_STDCALL countClasses(void* self) { return 2 * classesOf(self).count(); }

// A template because the info structs share these field names but not a type. Index 5, for
// example, is class 2 and odd, so its controller.
template <class Info>
bool fillCommon(void* self, Steinberg_int32 index, Info* info)
{
    const FactoryClasses& classes = classesOf(self);
    // Refused before anything is written to info.
    if (index < 0 || index >= 2 * classes.count() || info == nullptr) return false;
    const Flavour& f = classes.flavour(index / 2);
    const bool processor = index % 2 == 0;
    std::memcpy(info->cid, (processor ? f.processorCid : f.controllerCid).bytes, 16);
    info->cardinality = Steinberg_PClassInfo_kManyInstances;
    std::strcpy(info->category, processor ? "Audio Module Class" : "Component Controller Class");
    std::strcpy(info->name, processor ? f.name : f.controllerName);
    return true;
}

Steinberg_tresult SMTG_STDCALL getClassInfo(void* self, Steinberg_int32 index, Steinberg_PClassInfo* info)
{
    return fillCommon(self, index, info) ? Steinberg_kResultOk : Steinberg_kInvalidArgument;
}

Steinberg_tresult SMTG_STDCALL getClassInfo2(void* self, Steinberg_int32 index, Steinberg_PClassInfo2* info)
{
    if (!fillCommon(self, index, info)) return Steinberg_kInvalidArgument;
    const bool processor = index % 2 == 0;
    // Distributable tells the host that processor and controller may run apart, which holds only
    // if they share no memory directly.
    info->classFlags = processor ? Steinberg_Vst_kDistributable : 0;
    std::strcpy(info->subCategories, processor ? classesOf(self).flavour(index / 2).subCategories : "");
    std::strcpy(info->vendor, "Quorvel tests");
    std::strcpy(info->version, "1.0.0");
    std::strcpy(info->sdkVersion, "VST 3.7.12");
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL createInstance(void* self, Steinberg_FIDString cid, Steinberg_FIDString iid, void** obj)
{
    if (obj == nullptr) return Steinberg_kInvalidArgument;
    *obj = nullptr;
    const FactoryClasses& classes = classesOf(self);
    for (std::int32_t k = 0; k < classes.count(); ++k) {
        const Flavour& f = classes.flavour(k);
        const bool processor = qvTuidEquals(cid, f.processorCid);
        if (!processor && !qvTuidEquals(cid, f.controllerCid)) continue;
        void* object = classes.create(k, processor);
        if (object == nullptr) return Steinberg_kOutOfMemory;
        // Relies on both kinds of object having their first interface pointer at the start of the
        // record.
        auto* unknown = static_cast<Steinberg_FUnknown*>(object);
        // The object is born with one reference. queryInterface adds the caller's, and the release
        // then drops the first; when the interface is refused, that release drops the only one, so
        // the object does not linger.
        const Steinberg_tresult r = unknown->lpVtbl->queryInterface(object, iid, obj);
        unknown->lpVtbl->release(object);
        return r;
    }
    return Steinberg_kInvalidArgument;
}

// Slots of the later factory form, which this factory does not offer.
Steinberg_tresult SMTG_STDCALL noUnicodeInfo(void*, Steinberg_int32, Steinberg_PClassInfoW*)
{
    return Steinberg_kNotImplemented;
}
Steinberg_tresult SMTG_STDCALL noHostContext(void*, Steinberg_FUnknown*) { return Steinberg_kNotImplemented; }

constinit const Steinberg_IPluginFactory3Vtbl kFactoryVtbl = {
    .queryInterface = queryInterface,
    .addRef = staticCount,
    .release = staticCount,
    .getFactoryInfo = getFactoryInfo,
    .countClasses = countClasses,
    .getClassInfo = getClassInfo,
    .createInstance = createInstance,
    .getClassInfo2 = getClassInfo2,
    .getClassInfoUnicode = noUnicodeInfo,
    .setHostContext = noHostContext,
};

}  // namespace

// The static is set up by the first call, so a later call with another table would still get the
// first one. The cast works because the IPluginFactory3 table begins with the IPluginFactory
// slots.
Steinberg_IPluginFactory* testFactory(const FactoryClasses& classes)
{
    // One factory per module: each module links this file once.
    static Factory factory = {&kFactoryVtbl, &classes};
    return reinterpret_cast<Steinberg_IPluginFactory*>(&factory);
}

}  // namespace stereofx
