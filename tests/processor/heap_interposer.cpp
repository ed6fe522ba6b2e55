/*
 * Replaces malloc, calloc, realloc, aligned_alloc, free and the plain operator new and delete for
 * the program, and forwards to the glibc entry points. The allocating functions go through
 * allocationFails, which counts the request and then uses up a pending failure. The counters and
 * both switches are thread-local, so other threads neither disturb a count nor take a failure
 * meant for this one.
 */
#include "tests/processor/heap_interposer.h"

#include <cstddef>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

thread_local bool tCounting = false;
thread_local bool tFailNext = false;
thread_local qvtest::HeapCalls tCalls;

// Counts before it decides, so a refused request is counted too. The failure flag works whether or
// not counting is on, and one request clears it.
bool allocationFails()
{
    if (tCounting) ++tCalls.allocations;
    if (!tFailNext) return false;
    tFailNext = false;
    return true;
}

}  // namespace

namespace qvtest {

void startCountingHeap()
{
    tCalls = {};
    tCounting = true;
}

HeapCalls stopCountingHeap()
{
    tCounting = false;
    return tCalls;
}

void failNextAllocation() { tFailNext = true; }

}  // namespace qvtest

// Visible to the module whatever the visibility preset: under the hidden
// preset clang hides these definitions, GCC does not.
#define QV_INTERPOSED __attribute__((visibility("default")))

extern "C" {

QV_INTERPOSED void* malloc(std::size_t n) { return allocationFails() ? nullptr : __libc_malloc(n); }
QV_INTERPOSED void* calloc(std::size_t count, std::size_t n)
{
    return allocationFails() ? nullptr : __libc_calloc(count, n);
}
// Counts as one allocation and no release, even when the old block moves.
QV_INTERPOSED void* realloc(void* p, std::size_t n) { return allocationFails() ? nullptr : __libc_realloc(p, n); }
QV_INTERPOSED void* aligned_alloc(std::size_t alignment, std::size_t n)
{
    return allocationFails() ? nullptr : __libc_memalign(alignment, n);
}
QV_INTERPOSED void free(void* p)
{
    // Freeing null releases nothing, so it is left out to keep releases comparable with
    // allocations.
    if (tCounting && p != nullptr) ++tCalls.releases;
    __libc_free(p);
}

}  // extern "C"

void* operator new(std::size_t n)
{
    // Asking for at least one byte means a null result can only be a failure.
    void* p = malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
