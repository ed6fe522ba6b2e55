/*
 * Holds the factory steps that need no platform code: open ends with takeFactory, and close starts
 * with releaseFactory while the module is still loaded.
 */
#include "host/session/module_loader.h"

#include "host/session/plugin_call.h"

namespace qvhost {

// What every platform does once the module is loaded and entered.
bool LoadedModule::takeFactory()
{
    auto getFactory = reinterpret_cast<QvGetPluginFactoryFn>(symbol("GetPluginFactory"));
    PluginCall call("GetPluginFactory");
    factory_ = getFactory ? getFactory() : nullptr;
    // close leaves error_ alone, so the message set before it survives.
    if (factory_ == nullptr) {
        error_ = binaryPath_ + " gives no plug-in factory";
        close();
        return false;
    }
    return true;
}

void LoadedModule::releaseFactory()
{
    PluginCall call("the factory's release");
    if (factory_ != nullptr) factory_->lpVtbl->release(factory_);
    factory_ = nullptr;
}

}  // namespace qvhost
