// Preloaded into qvhost by the tests: close() of a file whose name contains
// $QV_FAIL_CLOSE fails with EIO, as it does on a disk that fills up or a
// network file system that loses the connection while the data is written.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Exported over the C library's own (the tree builds with hidden symbols).
extern "C" __attribute__((visibility("default"))) int close(int fd)
{
    using Close = int (*)(int);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    const char* match = std::getenv("QV_FAIL_CLOSE");
    if (match != nullptr && *match != '\0') {
        char link[64];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        char target[4096];
        const ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = '\0';
            if (std::strstr(target, match) != nullptr) {
                real(fd);
                errno = EIO;
                return -1;
            }
        }
    }
    return real(fd);
}
