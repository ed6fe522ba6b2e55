#include "module/module_dirs.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::int32_t refs = 0;
char* bindir = nullptr;
char* datadir = nullptr;

char* x_asprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    char* text = length < 0 ? nullptr : static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    // The buffer was measured for this very text; macOS's headers mark
    // vsprintf deprecated all the same.
#if defined(__APPLE__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (text != nullptr) std::vsprintf(text, format, args);
#if defined(__APPLE__)
#pragma clang diagnostic pop
#endif
    va_end(args);
    return text;
}

bool moduleDirsFromPath(char* path, char separator, char* (*makeDatadir)(const char* parent))
{
    char* cut = std::strrchr(path, separator);
    if (cut == nullptr) return false;
    *cut = '\0';
    char* bin = static_cast<char*>(std::malloc(std::strlen(path) + 1));
    if (bin == nullptr) return false;
    std::strcpy(bin, path);

    // A module in the root directory has no parent to cut to: fail rather
    // than write through a missing separator.
    cut = std::strrchr(path, separator);
    if (cut == nullptr) {
        std::free(bin);
        return false;
    }
    *cut = '\0';
    char* data = makeDatadir(path);
    if (data == nullptr) {
        std::free(bin);
        return false;
    }
    bindir = bin;
    datadir = data;
    return true;
}

// The exit that brings refs back to 0 frees both paths and reports success,
// like every earlier exit: the host has nothing to undo. An exit without an
// entry is refused and leaves the count at 0, so the next entry still finds
// the folders.
bool vstExit()
{
    if (refs <= 0) return false;
    --refs;
    if (refs != 0) return true;
    std::free(bindir);
    std::free(datadir);
    bindir = nullptr;
    datadir = nullptr;
    return true;
}
