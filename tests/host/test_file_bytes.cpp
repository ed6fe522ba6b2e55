// Files are read and written byte for byte on every platform: carriage
// returns, line feeds and 0x1A come back as they are (text-mode I/O on
// Windows would change or cut them).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/formats/automation_file.h"
#include "host/formats/output_file.h"

namespace fs = std::filesystem;

namespace {
// Ten bytes. The 0x1A is joined on as a char of its own because a hex escape takes as many hex
// digits as follow: written in one literal, "\x1ACD" would swallow the C and the D.
const std::string kTricky = std::string("A\r\nB") + '\x1A' + "CD\n\n\r";

fs::path scratch(const char* name)
{
    // The folder has a fixed name and stays after the run, so each test uses a file name of its
    // own.
    const fs::path folder = fs::temp_directory_path() / "qv_file_bytes";
    fs::create_directories(folder);
    return folder / name;
}

void writeRaw(const fs::path& path, const std::string& bytes)
{
    // Binary mode keeps the helper itself from translating line ends. The stream closes on return,
    // so the bytes are in the file before the code under test opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(FileBytes, SmallFileReadsBackEveryByte)
{
    const fs::path path = scratch("state.bin");
    writeRaw(path, kTricky);
    // Checks the size on disk first, so that a mismatch further down points to the reader and not
    // to the helper.
    ASSERT_EQ(fs::file_size(path), kTricky.size());
    std::string content, error;
    ASSERT_TRUE(qvhost::readSmallFile(path.string(), 64, "a state file", content, error)) << error;
    EXPECT_EQ(content, kTricky);
}

TEST(FileBytes, OutputFileWritesEveryByte)
{
    const fs::path path = scratch("out.bin");
    qvhost::OutputFile out;
    ASSERT_TRUE(out.create(path.string())) << out.error();
    ASSERT_TRUE(out.write(kTricky.data(), kTricky.size())) << out.error();
    ASSERT_TRUE(out.commit()) << out.error();
    EXPECT_EQ(readRaw(path), kTricky);
}

TEST(FileBytes, AutomationFileDoesNotEndAt0x1A)
{
    const fs::path path = scratch("automation.txt");
    writeRaw(path, "0 Rate 5\r\n\x1A\n");
    const qvhost::AutomationText text = qvhost::readAutomationFile(path.string());
    EXPECT_NE(text.error.find(":2: expected TIME PARAMETER VALUE"), std::string::npos) << text.error;
}
