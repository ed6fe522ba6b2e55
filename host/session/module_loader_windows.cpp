#include <windows.h>

#include <cstring>

#include "host/session/module_loader.h"
#include "host/session/plugin_call.h"

namespace qvhost {

namespace {
// Windows takes either separator; the loader is given backslashes only.
std::string withBackslashes(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string bundleStem(const std::string& bundlePath)
{
    std::string path = bundlePath;
    while (path.size() > 1 && path.back() == '\\') path.pop_back();
    const std::size_t slash = path.find_last_of('\\');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(".vst3");
    return dot == std::string::npos ? name : name.substr(0, dot);
}

using DllMainFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
}  // namespace

std::string bundleBinaryPath(const std::string& bundlePath)
{
    const std::string path = withBackslashes(bundlePath);
    return path + "\\Contents\\x86_64-win\\" + bundleStem(path) + ".vst3";
}

// The system loader runs DllMain's attach inside LoadLibrary and its detach
// inside FreeLibrary, so opening and closing call no entry of their own.
bool LoadedModule::open(const std::string& bundlePath)
{
    close();
    binaryPath_ = bundleBinaryPath(bundlePath);
    HMODULE module = nullptr;
    {
        PluginCall call("loading the module (DllMain)");
        module = LoadLibraryA(binaryPath_.c_str());
    }
    if (module == nullptr) {
        error_ = "cannot load " + binaryPath_ + ": error " + std::to_string(GetLastError());
        return false;
    }
    handle_ = module;
    return takeFactory();
}

void LoadedModule::close()
{
    if (handle_ == nullptr) return;
    releaseFactory();
    entered_ = false;
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* LoadedModule::symbol(const char* name) const
{
    if (handle_ == nullptr) return nullptr;
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
    void* pointer = nullptr;
    std::memcpy(&pointer, &address, sizeof(pointer));
    return pointer;
}

// The exported DllMain, called as the loader would: one more attach or detach.
bool LoadedModule::callEntry() const
{
    auto dllMain = reinterpret_cast<DllMainFn>(symbol("DllMain"));
    return dllMain != nullptr && dllMain(static_cast<HINSTANCE>(handle_), DLL_PROCESS_ATTACH, nullptr) != FALSE;
}

bool LoadedModule::callExit() const
{
    auto dllMain = reinterpret_cast<DllMainFn>(symbol("DllMain"));
    return dllMain != nullptr && dllMain(static_cast<HINSTANCE>(handle_), DLL_PROCESS_DETACH, nullptr) != FALSE;
}

}  // namespace qvhost
