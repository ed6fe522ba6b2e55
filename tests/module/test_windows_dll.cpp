// The Windows DLL as a Windows host sees it: the loader's attach succeeds
// inside a bundle and fails in a drive's root directory, where the bundle's
// Resources folder has no parent to hang from; identifiers come in COM byte
// order and results with their COM values, written out here as numbers.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/plugin_bundle.h"

using namespace qvtest;

TEST(WindowsDll, LoadsFromTheBundleAndItsDllMainCounts)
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

TEST(WindowsDll, AModuleInADriveRootFailsItsAttach)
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

TEST(WindowsDll, ClassIdsInComByteOrder)
{
    struct Row {
        const char* what;
        std::int32_t index;
        unsigned char bytes[16];
    };
    const Row rows[] = {
        {"processor DBB69834-0703-48D2-8F16-98C599CCBB0D",
         0,
         {0x34, 0x98, 0xB6, 0xDB, 0x03, 0x07, 0xD2, 0x48, 0x8F, 0x16, 0x98, 0xC5, 0x99, 0xCC, 0xBB, 0x0D}},
        {"controller 461B91DD-1FB6-4AA9-B1B5-846A929E886E",
         1,
         {0xDD, 0x91, 0x1B, 0x46, 0xB6, 0x1F, 0xA9, 0x4A, 0xB1, 0xB5, 0x84, 0x6A, 0x92, 0x9E, 0x88, 0x6E}},
    };
    Steinberg_IPluginFactory3* f = factory();
    ASSERT_NE(f, nullptr);
    for (const Row& row : rows) {
        Steinberg_PClassInfo info{};
        ASSERT_EQ(f->lpVtbl->getClassInfo(f, row.index, &info), 0);
        EXPECT_EQ(std::memcmp(info.cid, row.bytes, 16), 0) << row.what;
    }
}

TEST(WindowsDll, ResultCodesHaveTheirComValues)
{
    Steinberg_IPluginFactory3* f = factory();
    ASSERT_NE(f, nullptr);
    void* obj = nullptr;
    Steinberg_PClassInfo info{};
    const unsigned char unknownIid[16] = {1, 2, 3};
    const QvTuid processor = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");
    void* component = create(processor, Steinberg_Vst_IComponent_iid);
    ASSERT_NE(component, nullptr);
    auto* c = table<Steinberg_Vst_IComponent>(component);

    struct Row {
        const char* what;
        Steinberg_tresult got;
        std::uint32_t want;
    };
    const Row rows[] = {
        {"kNoInterface: an unknown interface",
         f->lpVtbl->queryInterface(f, reinterpret_cast<const char*>(unknownIid), &obj), 0x80004002u},
        {"kInvalidArgument: a class index past the end", f->lpVtbl->getClassInfo(f, 2, &info), 0x80070057u},
        {"kNotImplemented: the factory's host context", f->lpVtbl->setHostContext(f, nullptr), 0x80004001u},
        {"kResultOk: initialize", c->initialize(component, nullptr), 0u},
        {"kResultFalse: a state from no stream", c->setState(component, nullptr), 1u},
    };
    for (const Row& row : rows) EXPECT_EQ(static_cast<std::uint32_t>(row.got), row.want) << row.what;
    c->terminate(component);
    c->release(component);
}
