// Preloaded into qvhost by the tests: renaming to or from a name that
// contains $QV_FAIL_RENAME fails with EPERM, as it does for another user's
// file in a folder with the sticky bit (/tmp, say).
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool refused(const char* from, const char* to)
{
    const char* match = std::getenv("QV_FAIL_RENAME");
    if (match == nullptr || *match == '\0') return false;
    return std::strstr(from, match) != nullptr || std::strstr(to, match) != nullptr;
}
}  // namespace

// Exported over the C library's own (the tree builds with hidden symbols).
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (refused(from, to)) {
        errno = EPERM;
        return -1;
    }
    return real(from, to);
}

extern "C" __attribute__((visibility("default"))) int renameat2(int fromFolder, const char* from, int toFolder,
                                                                const char* to, unsigned flags)
{
    using Rename = int (*)(int, const char*, int, const char*, unsigned);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    if (refused(from, to)) {
        errno = EPERM;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}
