// The test module's exports and its factory (the IPluginFactory2 form):
// the audio classes, each with its controller class.
#include <array>
#include <cstring>
#include <iterator>

#include "tests/stereo_fx/stereo_fx_classes.h"

namespace stereofx {

namespace {

struct ClassRow {
    const Flavour* flavour;
    bool processor;
};
constexpr std::size_t kFlavourCount = std::size(kFlavours);
// Each audio class followed by its controller class.
constexpr std::array<ClassRow, 2 * kFlavourCount> kRows = [] {
    std::array<ClassRow, 2 * kFlavourCount> rows{};
    for (std::size_t i = 0; i < kFlavourCount; ++i) {
        rows[2 * i] = {kFlavours[i], true};
        rows[2 * i + 1] = {kFlavours[i], false};
    }
    return rows;
}();
constexpr auto kRowCount = static_cast<Steinberg_int32>(kRows.size());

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

Steinberg_int32 SMTG_STDCALL countClasses(void*) { return kRowCount; }

template <class Info>
bool fillCommon(Steinberg_int32 index, Info* info)
{
    if (index < 0 || index >= kRowCount || info == nullptr) return false;
    const ClassRow& row = kRows[static_cast<std::size_t>(index)];
    std::memcpy(info->cid, (row.processor ? row.flavour->processorCid : row.flavour->controllerCid).bytes, 16);
    info->cardinality = Steinberg_PClassInfo_kManyInstances;
    std::strcpy(info->category, row.processor ? "Audio Module Class" : "Component Controller Class");
    std::strcpy(info->name, row.processor ? row.flavour->name : row.flavour->controllerName);
    return true;
}

Steinberg_tresult SMTG_STDCALL getClassInfo(void*, Steinberg_int32 index, Steinberg_PClassInfo* info)
{
    return fillCommon(index, info) ? Steinberg_kResultOk : Steinberg_kInvalidArgument;
}

Steinberg_tresult SMTG_STDCALL getClassInfo2(void*, Steinberg_int32 index, Steinberg_PClassInfo2* info)
{
    if (!fillCommon(index, info)) return Steinberg_kInvalidArgument;
    const ClassRow& row = kRows[static_cast<std::size_t>(index)];
    info->classFlags = row.processor ? Steinberg_Vst_kDistributable : 0;
    std::strcpy(info->subCategories, row.processor ? row.flavour->subCategories : "");
    std::strcpy(info->vendor, "Quorvel tests");
    std::strcpy(info->version, "1.0.0");
    std::strcpy(info->sdkVersion, "VST 3.7.12");
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL createInstance(void*, Steinberg_FIDString cid, Steinberg_FIDString iid, void** obj)
{
    if (obj == nullptr) return Steinberg_kInvalidArgument;
    *obj = nullptr;
    for (const ClassRow& row : kRows) {
        const QvTuid& rowCid = row.processor ? row.flavour->processorCid : row.flavour->controllerCid;
        if (!qvTuidEquals(cid, rowCid)) continue;
        void* object = row.processor ? createProcessor(*row.flavour) : createController(*row.flavour);
        if (object == nullptr) return Steinberg_kOutOfMemory;
        auto* unknown = static_cast<Steinberg_FUnknown*>(object);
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
constinit Steinberg_IPluginFactory3 factory = {&kFactoryVtbl};

}  // namespace

}  // namespace stereofx

#define STEREO_FX_EXPORT __attribute__((visibility("default")))

extern "C" STEREO_FX_EXPORT Steinberg_IPluginFactory* GetPluginFactory() { return &stereofx::factory; }
extern "C" STEREO_FX_EXPORT bool ModuleEntry(void*) { return true; }
extern "C" STEREO_FX_EXPORT bool ModuleExit() { return true; }
