/*
 * Counts the yields that chosen threads make from within the plug-in module, by putting a counting
 * function in front of the system's yield call. On Windows the module's import slot is redirected
 * at run time; on Linux the test program's own definition is found first; elsewhere watching is
 * reported as impossible. A thread has to opt in before its yields count, and the total is shared
 * by all threads and never reset, so callers compare differences.
 */
#include "tests/processor/yield_counter.h"

#include <atomic>

namespace {

std::atomic<int> gYields{0};
thread_local bool tCounted = false;

void noteYield()
{
    if (tCounted) gYields.fetch_add(1);
}

}  // namespace

namespace qvtest {

void countYieldsOnThisThread() { tCounted = true; }
int countedYields() { return gYields.load(); }

}  // namespace qvtest

#if defined(_WIN32)
#include <windows.h>

#include <cstring>

namespace {

using YieldCall = BOOL(WINAPI*)();
YieldCall gSystemYield = nullptr;

BOOL WINAPI countingYield()
{
    noteYield();
    return gSystemYield();
}

// The slot of the module's import table that holds SwitchToThread, or null.
ULONG_PTR* importSlot(unsigned char* base, const char* name)
{
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        if (d->OriginalFirstThunk == 0) continue;  // no names to go by
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        // The two arrays run in parallel: the loader has overwritten the slots with addresses, so
        // the names must be read from the other array.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) return &slots->u1.Function;
        }
    }
    return nullptr;
}

}  // namespace

bool qvtest::watchModuleYields(const void* addressInModule)
{
    // A second redirection would store countingYield as the system call and make it call itself
    // without end.
    if (gSystemYield != nullptr) return true;
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(addressInModule), &module))
        return false;
    ULONG_PTR* slot = importSlot(reinterpret_cast<unsigned char*>(module), "SwitchToThread");
    if (slot == nullptr) return false;
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &protection)) return false;
    // The real function is saved before the slot changes, since another thread may go through the
    // new slot at once.
    gSystemYield = reinterpret_cast<YieldCall>(*slot);
    *slot = reinterpret_cast<ULONG_PTR>(&countingYield);
    VirtualProtect(slot, sizeof(*slot), protection, &protection);
    return true;
}

#elif defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

// The module's sched_yield, found in the test program first (it is exported
// to the dynamic symbol table by the link).
extern "C" __attribute__((visibility("default"))) int sched_yield() noexcept
{
    noteYield();
    // The kernel is called directly because sched_yield would lead back into this function.
    return static_cast<int>(syscall(SYS_sched_yield));
}

bool qvtest::watchModuleYields(const void*) { return true; }

#else

bool qvtest::watchModuleYields(const void*) { return false; }

#endif
