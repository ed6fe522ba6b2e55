/*
 * Gives tests one shared loaded plug-in module and short ways to reach its factory, classes and
 * objects. The helpers build on each other: factory() loads the module on first use, and
 * audioClass() and create() go through factory().
 */
#include "tests/support/plugin_bundle.h"

#include <cstdlib>

namespace qvtest {

std::string bundlePath()
{
    const char* fromEnvironment = std::getenv("QV_BUNDLE");
    // A variable that is set but empty counts as unset.
    return fromEnvironment && *fromEnvironment ? fromEnvironment : QV_DEFAULT_BUNDLE;
}

qvhost::LoadedModule& module()
{
    static qvhost::LoadedModule loaded;
    // A static initializer runs once, so the bundle is opened a single time and a failed load is
    // reported only by the first test to ask.
    static const bool opened = [] {
        const bool ok = loaded.open(bundlePath());
        if (!ok) ADD_FAILURE() << loaded.error();
        return ok;
    }();
    (void)opened;
    return loaded;
}

Steinberg_IPluginFactory3* factory()
{
    Steinberg_IPluginFactory3* f = module().factory();
    if (f == nullptr) ADD_FAILURE() << "no factory";
    return f;
}

qvhost::PluginClass audioClass()
{
    qvhost::PluginClass chosen;
    std::string error;
    if (!qvhost::chooseAudioClass(factory(), "", chosen, error)) ADD_FAILURE() << error;
    return chosen;
}

Steinberg_uint32 countOf(void* iface)
{
    auto* unknown = static_cast<Steinberg_FUnknown*>(iface);
    unknown->lpVtbl->addRef(iface);
    // Release returns the count after undoing the addRef, so an object with 2 references goes to 3
    // and back, and 2 is returned.
    return unknown->lpVtbl->release(iface);
}

// The caller owns the returned reference and must release it. Null covers both a missing factory
// and a refused class or interface.
void* create(const QvTuid& cid, const QvTuid& iid)
{
    void* obj = nullptr;
    Steinberg_IPluginFactory3* f = factory();
    if (f == nullptr) return nullptr;
    if (f->lpVtbl->createInstance(f, cid.bytes, iid.bytes, &obj) != Steinberg_kResultOk) return nullptr;
    return obj;
}

}  // namespace qvtest
