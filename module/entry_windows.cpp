// Windows entry and exit: the loader calls DllMain on attach and detach, under
// its loader lock, so the first attach works out the module's directories.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module/export.h"
#include "module/module_dirs.h"

namespace {

// The system's limit for a module file name read with the ANSI call; a longer
// name comes back cut short and the directories follow the shortened text.
constexpr DWORD kModuleNameBytes = 260;

// Intended: malloc and sprintf as the entry has always built it; the buffer is
// sized for exactly the two parts and the zero (10 + 1 bytes behind the text).
char* windowsResources(const char* parent)
{
    char* text = static_cast<char*>(std::malloc(std::strlen(parent) + 11));
    if (text != nullptr) std::sprintf(text, "%s%s", parent, "\\Resources");
    return text;
}

BOOL attach()
{
    if (refs != 0) {
        ++refs;
        return TRUE;
    }
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&bindir), &self))
        return FALSE;
    char name[kModuleNameBytes];
    if (GetModuleFileNameA(self, name, kModuleNameBytes) == 0) return FALSE;
    name[kModuleNameBytes - 1] = '\0';  // older systems leave a cut name unterminated
    // A module in a drive's root directory has no parent folder: the attach fails.
    if (!moduleDirsFromPath(name, '\\', windowsResources)) return FALSE;
    ++refs;
    return TRUE;
}

}  // namespace

extern "C" QV_EXPORT BOOL WINAPI DllMain(HINSTANCE /*module*/, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) return attach();
    if (reason == DLL_PROCESS_DETACH) vstExit();
    return TRUE;
}
