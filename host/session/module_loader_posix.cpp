/*
 * Opens and closes a bundle's binary through dlopen on macOS and Linux. open runs in a fixed
 * order: work out the path, load, check both exports, call the entry, take the factory. A step
 * that fails after loading goes through close, which undoes only what was reached.
 */
#include <dlfcn.h>
#if !defined(__APPLE__)
#include <sys/utsname.h>
#endif

#include "host/session/module_loader.h"
#include "host/session/plugin_call.h"

namespace qvhost {

namespace {
std::string bundleStem(const std::string& bundlePath)
{
    // "/plugins/Foo.vst3/" loses its trailing slash, then its folder, then the extension, and
    // gives "Foo".
    std::string path = bundlePath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(".vst3");
    return dot == std::string::npos ? name : name.substr(0, dot);
}

#if defined(__APPLE__)
constexpr const char* kEntryName = "bundleEntry";
constexpr const char* kExitName = "bundleExit";
#else
constexpr const char* kEntryName = "ModuleEntry";
constexpr const char* kExitName = "ModuleExit";
#endif
}  // namespace

std::string bundleBinaryPath(const std::string& bundlePath)
{
#if defined(__APPLE__)
    return bundlePath + "/Contents/MacOS/" + bundleStem(bundlePath);
#else
    // The platform folder is named after the machine the host runs on, as
    // uname reports it (x86_64-linux, aarch64-linux).
    struct utsname machine {};
    const std::string arch = uname(&machine) == 0 ? machine.machine : "x86_64";
    return bundlePath + "/Contents/" + arch + "-linux/" + bundleStem(bundlePath) + ".so";
#endif
}

bool LoadedModule::open(const std::string& bundlePath)
{
    close();
    binaryPath_ = bundleBinaryPath(bundlePath);
    {
        PluginCall call("loading the module (its static constructors)");
        // RTLD_NOW makes an unresolved function fail here, with a message, and not in a later
        // call; RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded
        // afterwards.
        handle_ = dlopen(binaryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error_ = "cannot load " + binaryPath_ + ": " + (why ? why : "unknown error");
        return false;
    }
    if (symbol(kEntryName) == nullptr || symbol(kExitName) == nullptr) {
        error_ = binaryPath_ + " does not export " + kEntryName + " and " + kExitName;
        close();
        return false;
    }
    if (!callEntry()) {
        error_ = std::string(kEntryName) + " of " + binaryPath_ + " returned false";
        close();
        return false;
    }
    // Set only after the entry succeeded, so close does not call the exit of a module that refused
    // to start.
    entered_ = true;
    return takeFactory();
}

void LoadedModule::close()
{
    if (handle_ == nullptr) return;
    // The factory's release and the exit both run code inside the module, so they must come before
    // dlclose unmaps it. The null handle left at the end turns a second close into a no-op.
    releaseFactory();
    if (entered_) callExit();
    entered_ = false;
    dlclose(handle_);
    handle_ = nullptr;
}

void* LoadedModule::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

bool LoadedModule::callEntry() const
{
    auto entry = reinterpret_cast<QvModuleEntryFn>(symbol(kEntryName));
    PluginCall call(kEntryName);
    return entry != nullptr && entry(handle_);
}

bool LoadedModule::callExit() const
{
    auto exitFn = reinterpret_cast<QvModuleExitFn>(symbol(kExitName));
    PluginCall call(kExitName);
    return exitFn != nullptr && exitFn();
}

}  // namespace qvhost
