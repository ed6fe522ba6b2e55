// The hostile test module's exports and its factory (the IPluginFactory2
// form): each shape's audio class and its controller class.
#include <cstring>

#include "tests/hostile_fx/hostile_fx_shapes.h"

namespace hostilefx {

namespace {

Steinberg_tresult SMTG_STDCALL queryInterface(void* self, const Steinberg_TUID iid, void** obj)
{
    const bool offered = qvTuidEquals(iid, Steinberg_FUnknown_iid) || qvTuidEquals(iid, Steinberg_IPluginFactory_iid) ||
                         qvTuidEquals(iid, Steinberg_IPluginFactory2_iid);
    *obj = offered ? self : nullptr;
    return offered ? Steinberg_kResultOk : Steinberg_kNoInterface;
}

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
Steinberg_int32 SMTG_STDCALL countClasses(void*)
{
    std::int32_t count = 0;
    shapeClasses(count);
    return 2 * count;
}

template <class Info>
bool fillCommon(Steinberg_int32 index, Info* info)
{
    std::int32_t count = 0;
    const ShapeClass* classes = shapeClasses(count);
    if (index < 0 || index >= 2 * count || info == nullptr) return false;
    const stereofx::Flavour& f = classes[index / 2].flavour;
    const bool processor = index % 2 == 0;
    std::memcpy(info->cid, (processor ? f.processorCid : f.controllerCid).bytes, 16);
    info->cardinality = Steinberg_PClassInfo_kManyInstances;
    std::strcpy(info->category, processor ? "Audio Module Class" : "Component Controller Class");
    std::strcpy(info->name, processor ? f.name : f.controllerName);
    return true;
}

Steinberg_tresult SMTG_STDCALL getClassInfo(void*, Steinberg_int32 index, Steinberg_PClassInfo* info)
{
    return fillCommon(index, info) ? Steinberg_kResultOk : Steinberg_kInvalidArgument;
}

Steinberg_tresult SMTG_STDCALL getClassInfo2(void*, Steinberg_int32 index, Steinberg_PClassInfo2* info)
{
    if (!fillCommon(index, info)) return Steinberg_kInvalidArgument;
    std::int32_t count = 0;
    const bool processor = index % 2 == 0;
    info->classFlags = processor ? Steinberg_Vst_kDistributable : 0;
    std::strcpy(info->subCategories, processor ? shapeClasses(count)[index / 2].flavour.subCategories : "");
    std::strcpy(info->vendor, "Quorvel tests");
    std::strcpy(info->version, "1.0.0");
    std::strcpy(info->sdkVersion, "VST 3.7.12");
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL createInstance(void*, Steinberg_FIDString cid, Steinberg_FIDString iid, void** obj)
{
    if (obj == nullptr) return Steinberg_kInvalidArgument;
    *obj = nullptr;
    std::int32_t count = 0;
    const ShapeClass* classes = shapeClasses(count);
    for (std::int32_t k = 0; k < count; ++k) {
        const ShapeClass& c = classes[k];
        const bool processor = qvTuidEquals(cid, c.flavour.processorCid);
        if (!processor && !qvTuidEquals(cid, c.flavour.controllerCid)) continue;
        void* object = processor ? createShapedProcessor(c) : createShapedController(c);
        if (object == nullptr) return Steinberg_kOutOfMemory;
        auto* unknown = static_cast<Steinberg_FUnknown*>(object);
        const Steinberg_tresult r = unknown->lpVtbl->queryInterface(object, iid, obj);
        unknown->lpVtbl->release(object);
        return r;
    }
    return Steinberg_kInvalidArgument;
}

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
constinit Steinberg_IPluginFactory3 factory = {&kFactoryVtbl};

}  // namespace

}  // namespace hostilefx

#define HOSTILE_FX_EXPORT __attribute__((visibility("default")))

extern "C" HOSTILE_FX_EXPORT Steinberg_IPluginFactory* GetPluginFactory() { return &hostilefx::factory; }
extern "C" HOSTILE_FX_EXPORT bool ModuleEntry(void*) { return true; }
extern "C" HOSTILE_FX_EXPORT bool ModuleExit() { return true; }
