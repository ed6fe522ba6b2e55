// Loads a VST 3 bundle the way a host does: the platform binary inside the
// bundle, its entry, its factory; later its exit and the unload.
#pragma once

#include <string>

#include "abi/vst3_abi.h"

namespace qvhost {

class LoadedModule {
public:
    LoadedModule() = default;
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    ~LoadedModule() { close(); }

    // Opens the bundle folder, calls the module entry and takes the factory.
    // False with a message in error() when any step fails.
    bool open(const std::string& bundlePath);
    // Calls the module exit and unloads. Safe to call twice.
    void close();

    Steinberg_IPluginFactory3* factory() const { return factory_; }
    void* symbol(const char* name) const;
    const std::string& binaryPath() const { return binaryPath_; }
    const std::string& error() const { return error_; }
    // The entry and exit as exported (null where the platform has none).
    bool callEntry() const;
    bool callExit() const;

private:
    bool takeFactory();     // GetPluginFactory's factory, or false and closed
    void releaseFactory();  // gives the factory's one reference back

    void* handle_ = nullptr;
    bool entered_ = false;
    Steinberg_IPluginFactory3* factory_ = nullptr;
    std::string binaryPath_;
    std::string error_;
};

// The platform binary inside a bundle folder.
std::string bundleBinaryPath(const std::string& bundlePath);

}  // namespace qvhost
