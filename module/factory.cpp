/*
 * Describes the module's two classes to the host and passes creation requests on to them.
 * GetPluginFactory hands out one static object whose table leads to the functions here; a host
 * counts the classes, reads their descriptions by index and creates one by its class id. The
 * descriptions come from kClasses, but factoryCreateInstance compares the ids itself, so a new
 * class has to be added in both places. The functions keep no state between calls.
 */
#include "module/factory.h"

#include <cstring>

#include "abi/com.h"
#include "controller/controller_create.h"
#include "module/class_texts.h"
#include "module/export.h"
#include "params/identifiers.h"
#include "processor/processor_create.h"

namespace {

// What the factory reports about one class.
struct ClassDescription {
    const QvTuid* cid;
    const char* category;
    const char* name;
    const std::array<char16_t, 64>* nameW;
    Steinberg_uint32 classFlags;
    const char* subCategories;
};

// The position here is the index the host asks for: 0 is the processor, 1 the controller.
constexpr ClassDescription kClasses[] = {
    {&dataPluginCID, dataProcessorCategory, dataProductName, &dataProductNameW, Steinberg_Vst_kDistributable,
     dataProcessorSubCategories},
    {&dataControllerCID, dataControllerCategory, dataControllerName, &dataVST3ControllerNameW, 0, ""},
};
constexpr Steinberg_int32 kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// Each later interface extends the one before it, so a single table serves all four and every
// match can answer with the same pointer.
constexpr qv::InterfaceRow kFactoryInterfaces[] = {
    {&Steinberg_FUnknown_iid, 0},
    {&Steinberg_IPluginFactory_iid, 0},
    {&Steinberg_IPluginFactory2_iid, 0},
    {&Steinberg_IPluginFactory3_iid, 0},
};

const ClassDescription* classAt(Steinberg_int32 index)
{
    // With two classes, 0 and 1 give an entry; -1 and 2 give null, which the callers turn into an
    // invalid-argument result before writing to info.
    return index >= 0 && index < kClassCount ? &kClasses[index] : nullptr;
}

// Texts go in with their terminating zero only; the rest of the field stays
// as the host gave it.
void writeText(char* field, const char* text) { std::strcpy(field, text); }
void writeText(char16_t* field, const char* text)
{
    // Widens one char to one unit without decoding, so it is right for ASCII text only. The field
    // needs room for the text and its zero.
    std::size_t i = 0;
    for (; text[i] != '\0'; ++i) field[i] = static_cast<char16_t>(text[i]);
    field[i] = u'\0';
}

// Fields that every class-info form shares.
template <class Info>
void writeCommon(Info* info, const ClassDescription& c)
{
    std::memcpy(info->cid, c.cid->bytes, sizeof(info->cid));
    info->cardinality = Steinberg_PClassInfo_kManyInstances;
    writeText(info->category, c.category);
}

Steinberg_tresult SMTG_STDCALL factoryQueryInterface(void* self, const Steinberg_TUID iid, void** obj)
{
    if (qv::findInterface(kFactoryInterfaces, iid) < 0) {
        *obj = nullptr;
        return Steinberg_kNoInterface;
    }
    *obj = self;
    return Steinberg_kResultOk;
}

// The factory is static: counting does nothing.
Steinberg_uint32 SMTG_STDCALL factoryAddRef(void*) { return 1; }
// Never 0, so no caller is told that the object is gone.
Steinberg_uint32 SMTG_STDCALL factoryRelease(void*) { return 1; }

Steinberg_tresult SMTG_STDCALL factoryGetFactoryInfo(void*, Steinberg_PFactoryInfo* info)
{
    writeText(info->vendor, dataVendor);
    writeText(info->url, dataVendorUrl);
    writeText(info->email, dataVendorEmail);
    info->flags = Steinberg_PFactoryInfo_kUnicode;
    return Steinberg_kResultOk;
}

Steinberg_int32 SMTG_STDCALL factoryCountClasses(void*) { return kClassCount; }

Steinberg_tresult SMTG_STDCALL factoryGetClassInfo(void*, Steinberg_int32 index, Steinberg_PClassInfo* info)
{
    const ClassDescription* c = classAt(index);
    if (c == nullptr) return Steinberg_kInvalidArgument;
    writeCommon(info, *c);
    writeText(info->name, c->name);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL factoryGetClassInfo2(void*, Steinberg_int32 index, Steinberg_PClassInfo2* info)
{
    const ClassDescription* c = classAt(index);
    if (c == nullptr) return Steinberg_kInvalidArgument;
    writeCommon(info, *c);
    writeText(info->name, c->name);
    info->classFlags = c->classFlags;
    writeText(info->subCategories, c->subCategories);
    writeText(info->vendor, "");
    writeText(info->version, dataProductVersion);
    writeText(info->sdkVersion, dataSdkVersionText);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL factoryGetClassInfoUnicode(void*, Steinberg_int32 index, Steinberg_PClassInfoW* info)
{
    const ClassDescription* c = classAt(index);
    if (c == nullptr) return Steinberg_kInvalidArgument;
    writeCommon(info, *c);
    // Name, version and SDK version are copied whole, all 64 units.
    std::memcpy(info->name, c->nameW->data(), sizeof(info->name));
    info->classFlags = c->classFlags;
    writeText(info->subCategories, c->subCategories);
    // The vendor field is UTF-16 in this form, which selects the widening overload; category and
    // sub-categories are narrow here too.
    writeText(info->vendor, "");
    std::memcpy(info->version, dataProductVersionW.data(), sizeof(info->version));
    std::memcpy(info->sdkVersion, dataVST3SDKVersionW.data(), sizeof(info->sdkVersion));
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL factoryCreateInstance(void*, Steinberg_FIDString cid, Steinberg_FIDString iid,
                                                     void** obj)
{
    // Both ids are 16 raw bytes despite their string type and may contain zeros, so string
    // functions must not be used on them. The class's own creator judges iid, and its result goes
    // back unchanged.
    if (qvTuidEquals(cid, dataPluginCID)) return pluginCreateInstance(iid, obj);
    if (qvTuidEquals(cid, dataControllerCID)) return controllerCreateInstance(iid, obj);
    *obj = nullptr;
    return Steinberg_kNoInterface;
}

// The context is not kept, so there is no reference to release later.
Steinberg_tresult SMTG_STDCALL factorySetHostContext(void*, Steinberg_FUnknown*) { return Steinberg_kNotImplemented; }

}  // namespace

// The slot order is the binary interface that hosts call through: each base's functions come
// before those of the interface extending it. Designators must follow the struct's declaration
// order, or the build fails.
constinit const Steinberg_IPluginFactory3Vtbl factoryVtbl = {
    .queryInterface = factoryQueryInterface,
    .addRef = factoryAddRef,
    .release = factoryRelease,
    .getFactoryInfo = factoryGetFactoryInfo,
    .countClasses = factoryCountClasses,
    .getClassInfo = factoryGetClassInfo,
    .createInstance = factoryCreateInstance,
    .getClassInfo2 = factoryGetClassInfo2,
    .getClassInfoUnicode = factoryGetClassInfoUnicode,
    .setHostContext = factorySetHostContext,
};

constinit factoryObject factory = {&factoryVtbl};

extern "C" QV_EXPORT Steinberg_IPluginFactory* SMTG_STDCALL GetPluginFactory()
{
    // The cast holds because the table pointer is the object's first member, where a caller
    // through the interface expects it.
    return reinterpret_cast<Steinberg_IPluginFactory*>(&factory);
}
