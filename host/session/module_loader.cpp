#include "host/session/module_loader.h"

namespace qvhost {

// What every platform does once the module is loaded and entered.
bool LoadedModule::takeFactory()
{
    auto getFactory = reinterpret_cast<QvGetPluginFactoryFn>(symbol("GetPluginFactory"));
    factory_ = getFactory ? getFactory() : nullptr;
    if (factory_ == nullptr) {
        error_ = binaryPath_ + " gives no plug-in factory";
        close();
        return false;
    }
    return true;
}

void LoadedModule::releaseFactory()
{
    if (factory_ != nullptr) factory_->lpVtbl->release(factory_);
    factory_ = nullptr;
}

}  // namespace qvhost
