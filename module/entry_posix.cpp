/*
 * Works out the module's directories on the first successful entry; later entries only raise refs,
 * and vstExit lowers it again.
 */
#include "module/entry_posix.h"

#include <dlfcn.h>
#include <stdlib.h>

#include "module/module_dirs.h"

namespace {
char* resourcesOf(const char* parent) { return x_asprintf("%s/Resources", parent); }
}  // namespace

bool vstEntryPosix()
{
    if (refs != 0) {
        ++refs;
        return true;
    }
    Dl_info image{};
    if (dladdr(reinterpret_cast<void*>(&vstExit), &image) == 0 || image.dli_fname == nullptr) return false;
    char* path = realpath(image.dli_fname, nullptr);
    if (path == nullptr) return false;
    const bool found = moduleDirsFromPath(path, '/', resourcesOf);
    free(path);
    if (!found) return false;
    // Counted last, so a failed entry needs no exit and the next one tries again.
    ++refs;
    return true;
}
