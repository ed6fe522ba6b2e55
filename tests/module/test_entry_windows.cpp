// DllMain as the Windows loader calls it, linked into this test program: the
// attach finds this program's own file and derives both directories from it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "module/module_dirs.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID);

namespace {

std::string ownFileName()
{
    char name[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, name, MAX_PATH);
    return name;
}

std::string cutAtLastBackslash(const std::string& path) { return path.substr(0, path.rfind('\\')); }

}  // namespace

TEST(DllMain, AttachDerivesTheDirectoriesAndDetachCounts)
{
    const std::string dir = cutAtLastBackslash(ownFileName());
    const std::string parent = cutAtLastBackslash(dir);
    ASSERT_NE(dir.find('\\'), std::string::npos) << "test program not in a subfolder: " << dir;

    ASSERT_EQ(refs, 0);
    ASSERT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(refs, 1);
    ASSERT_NE(bindir, nullptr);
    ASSERT_NE(datadir, nullptr);
    EXPECT_EQ(std::string(bindir), dir);
    EXPECT_EQ(std::string(datadir), parent + "\\Resources");
    char* const firstBindir = bindir;
    char* const firstDatadir = datadir;

    // Thread notifications change nothing.
    EXPECT_EQ(DllMain(nullptr, DLL_THREAD_ATTACH, nullptr), TRUE);
    EXPECT_EQ(DllMain(nullptr, DLL_THREAD_DETACH, nullptr), TRUE);
    EXPECT_EQ(refs, 1);

    // A second attach only counts; the first detach frees nothing.
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr), TRUE);
    EXPECT_EQ(refs, 2);
    EXPECT_EQ(bindir, firstBindir);
    EXPECT_EQ(datadir, firstDatadir);
    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(refs, 1);
    EXPECT_EQ(bindir, firstBindir);

    EXPECT_EQ(DllMain(nullptr, DLL_PROCESS_DETACH, nullptr), TRUE);
    EXPECT_EQ(refs, 0);
    EXPECT_EQ(bindir, nullptr);
    EXPECT_EQ(datadir, nullptr);
}
