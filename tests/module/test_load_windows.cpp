// The Windows DLL as the system loader sees it: its attach succeeds inside a
// bundle and fails in a drive's root directory, where the bundle's Resources
// folder has no parent to hang from.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/plugin_bundle.h"

using namespace qvtest;

TEST(WindowsLoad, LoadsFromTheBundleAndItsDllMainCounts)
{
    ASSERT_NE(factory(), nullptr);
    // One more attach and its detach, through the exported DllMain.
    EXPECT_TRUE(module().callEntry());
    EXPECT_TRUE(module().callExit());
    EXPECT_EQ(module().symbol("TCharToD"), nullptr);
    EXPECT_EQ(module().symbol("ModuleEntry"), nullptr);
    EXPECT_EQ(module().symbol("bundleEntry"), nullptr);
}

namespace {

// Loads a copy of the bundle's DLL placed at `copy`; false and the system's
// error when the load fails.
bool loadCopy(const std::string& copy, DWORD& error)
{
    error = 0;
    if (!CopyFileA(module().binaryPath().c_str(), copy.c_str(), FALSE)) {
        error = GetLastError();
        return false;
    }
    SetLastError(0);
    HMODULE loaded = LoadLibraryA(copy.c_str());
    if (loaded == nullptr) error = GetLastError();
    if (loaded != nullptr) FreeLibrary(loaded);
    DeleteFileA(copy.c_str());
    return loaded != nullptr;
}

}  // namespace

TEST(WindowsLoad, AModuleInADriveRootFailsItsAttach)
{
    const std::string folder = "C:\\qv_load_test";
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        GTEST_SKIP() << "cannot write to C:\\ (error " << GetLastError() << ")";
    DWORD error = 0;
    // One folder down there is a parent to derive the Resources folder from.
    EXPECT_TRUE(loadCopy(folder + "\\qv_vibrato_fx.vst3", error)) << "error " << error;
    RemoveDirectoryA(folder.c_str());

    EXPECT_FALSE(loadCopy("C:\\qv_root_test.vst3", error));
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
}
