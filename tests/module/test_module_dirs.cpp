// The module's directories, worked out from its file name, and the counting
// of entries and exits.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "module/module_dirs.h"
#if !defined(_WIN32)
#include "module/entry_posix.h"
#endif

namespace {

// Joins with a forward slash whatever separator the path uses, which is why the C:\a\b\c row
// expects "C:\a\b/Resources". The string comes from the heap and ends up in `datadir`.
char* posixResources(const char* parent) { return x_asprintf("%s/Resources", parent); }

struct DirsRow {
    const char* path;
    char separator;
    bool ok;
    const char* bindir;
    const char* datadir;
};

// Releases what a successful moduleDirsFromPath left in the globals.
void clearDirs()
{
    // Freeing null does nothing, so this also serves the failed rows. Resetting the pointers keeps
    // one row's result from being taken for the next one's.
    std::free(bindir);
    std::free(datadir);
    bindir = datadir = nullptr;
}

}  // namespace

TEST(ModuleDirs, FromTheModuleFileName)
{
    // The file name is cut off for `bindir`, and one more folder for the parent of Resources:
    // "/a/b/c/m.so" gives "/a/b/c", then "/a/b". In "/a/m.so" the parent is empty but a separator
    // was still there to cut at, so it succeeds with "/Resources".
    const DirsRow rows[] = {
        {"/a/b/c/m.so", '/', true, "/a/b/c", "/a/b/Resources"},
        {"/x/qv.vst3/Contents/x86_64-linux/qv.so", '/', true, "/x/qv.vst3/Contents/x86_64-linux",
         "/x/qv.vst3/Contents/Resources"},
        {"/a/m.so", '/', true, "/a", "/Resources"},
        // The root directory has no parent: the entry fails and holds nothing.
        {"/m.so", '/', false, nullptr, nullptr},
        {"m.so", '/', false, nullptr, nullptr},
        {"C:\\a\\b\\c\\m.vst3", '\\', true, "C:\\a\\b\\c", "C:\\a\\b/Resources"},
        {"C:\\m.vst3", '\\', false, nullptr, nullptr},
    };
    for (const DirsRow& row : rows) {
        SCOPED_TRACE(row.path);
        std::string path = row.path;
        EXPECT_EQ(moduleDirsFromPath(path.data(), row.separator, posixResources), row.ok);
        if (row.ok) {
            ASSERT_NE(bindir, nullptr);
            EXPECT_STREQ(bindir, row.bindir);
            EXPECT_STREQ(datadir, row.datadir);
        } else {
            EXPECT_EQ(bindir, nullptr);
            EXPECT_EQ(datadir, nullptr);
        }
        clearDirs();
    }
}

TEST(ModuleDirs, AFailedDatadirGivesBackBindir)
{
    std::string path = "/a/b/c/m.so";
    // The callback's null plays the part of a failed allocation; both globals must be null
    // afterwards, so no clearDirs is needed.
    EXPECT_FALSE(moduleDirsFromPath(path.data(), '/', [](const char*) -> char* { return nullptr; }));
    EXPECT_EQ(bindir, nullptr);
    EXPECT_EQ(datadir, nullptr);
}

TEST(ModuleDirs, XAsprintfFormatsIntoAFreshString)
{
    char* text = x_asprintf("%s/Resources", "/some/where");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "/some/where/Resources");
    // The caller owns the string and releases it with free.
    std::free(text);
}

#if !defined(_WIN32)
// Linked into this test program, the entry finds the program's own file.
TEST(ModuleEntry, CountsEntriesAndFreesAtTheLastExit)
{
    char exe[PATH_MAX];
    ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
    std::string dir = exe;
    // A program at /t/bin/tests gives "/t/bin" here and "/t" as the parent.
    dir.resize(dir.rfind('/'));
    const std::string parent = dir.substr(0, dir.rfind('/'));

    // The count is shared by the whole process, so each test must start at 0 and leave it there.
    ASSERT_EQ(refs, 0);
    ASSERT_TRUE(vstEntryPosix());
    EXPECT_EQ(refs, 1);
    ASSERT_NE(bindir, nullptr);
    EXPECT_EQ(std::string(bindir), dir);
    EXPECT_EQ(std::string(datadir), parent + "/Resources");
    // The address is kept, not the text, to show that later calls leave the same string in place.
    char* const firstBindir = bindir;

    EXPECT_TRUE(vstEntryPosix());
    EXPECT_EQ(refs, 2);
    EXPECT_EQ(bindir, firstBindir);  // a second entry changes nothing but the count

    EXPECT_TRUE(vstExit());
    EXPECT_EQ(refs, 1);
    EXPECT_EQ(bindir, firstBindir);
    EXPECT_TRUE(vstExit());
    EXPECT_EQ(refs, 0);
    EXPECT_EQ(bindir, nullptr);
    EXPECT_EQ(datadir, nullptr);
}

TEST(ModuleEntry, AnExitWithoutEntryIsRefusedAndTheNextEntryStillFindsTheFolders)
{
    ASSERT_EQ(refs, 0);
    // If refused exits still counted down, two of them would leave -2 and the next entry would
    // reach -1 instead of 1.
    EXPECT_FALSE(vstExit());
    EXPECT_FALSE(vstExit());
    EXPECT_EQ(refs, 0);
    ASSERT_TRUE(vstEntryPosix());
    EXPECT_EQ(refs, 1);
    EXPECT_NE(bindir, nullptr);
    EXPECT_NE(datadir, nullptr);
    EXPECT_TRUE(vstExit());
    EXPECT_EQ(refs, 0);
    EXPECT_EQ(bindir, nullptr);
}
#endif
