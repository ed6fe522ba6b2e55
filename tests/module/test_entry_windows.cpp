// DllMain as the Windows loader calls it, in a probe DLL built from the
// module's own entry and placed like a module in a bundle: the attach derives
// both directories from the DLL's path, further attaches and detaches only
// count, and the last detach frees them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using ProbeFn = void (*)(const char**, const char**, int*);
using DllMainFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

struct Seen {
    std::string bin;
    std::string data;
    int refs;
    bool held;
};

Seen probe(HMODULE dll)
{
    auto fn = reinterpret_cast<ProbeFn>(reinterpret_cast<void*>(GetProcAddress(dll, "qvEntryProbe")));
    const char* bin = nullptr;
    const char* data = nullptr;
    int refs = -1;
    if (fn != nullptr) fn(&bin, &data, &refs);
    return {bin ? bin : "", data ? data : "", refs, bin != nullptr && data != nullptr};
}

std::string withBackslashes(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace

TEST(DllMain, AttachDerivesTheDirectoriesFromTheDllAndDetachCounts)
{
    const std::string bundle = withBackslashes(QV_ENTRY_PROBE_BUNDLE);
    const std::string binary = bundle + "\\Contents\\x86_64-win\\probe.vst3";
    HMODULE dll = LoadLibraryA(binary.c_str());
    ASSERT_NE(dll, nullptr) << binary << ": error " << GetLastError();
    auto dllMain = reinterpret_cast<DllMainFn>(reinterpret_cast<void*>(GetProcAddress(dll, "DllMain")));
    ASSERT_NE(dllMain, nullptr);

    Seen seen = probe(dll);
    ASSERT_TRUE(seen.held);
    EXPECT_EQ(seen.refs, 1);
    // The name as the system reports it: compare without regard to case.
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, seen.bin.c_str(), -1,
                             (bundle + "\\Contents\\x86_64-win").c_str(), -1),
              CSTR_EQUAL)
        << seen.bin;
    EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, seen.data.c_str(), -1,
                             (bundle + "\\Contents\\Resources").c_str(), -1),
              CSTR_EQUAL)
        << seen.data;

    // Thread notifications change nothing; a second attach only counts.
    EXPECT_EQ(dllMain(dll, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(dllMain(dll, DLL_THREAD_DETACH, nullptr), TRUE);
    EXPECT_EQ(dllMain(dll, DLL_PROCESS_ATTACH, nullptr), TRUE);
    const Seen twice = probe(dll);
    EXPECT_EQ(twice.refs, 2);
    EXPECT_EQ(twice.bin, seen.bin);

    // The first detach keeps the directories, the last one frees them.
    EXPECT_EQ(dllMain(dll, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(probe(dll).refs, 1);
    EXPECT_TRUE(probe(dll).held);
    EXPECT_EQ(dllMain(dll, DLL_PROCESS_DETACH, nullptr), TRUE);
    const Seen last = probe(dll);
    EXPECT_EQ(last.refs, 0);
    EXPECT_FALSE(last.held);

    // The loader's own attach, so that its detach in FreeLibrary balances.
    EXPECT_EQ(dllMain(dll, DLL_PROCESS_ATTACH, nullptr), TRUE);
    FreeLibrary(dll);
}
