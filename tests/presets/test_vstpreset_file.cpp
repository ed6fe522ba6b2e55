// .vstpreset reading and writing, against a file built byte by byte as hosts
// write it, and the class id text in both byte orders of identifiers.
#include <gtest/gtest.h>

#include <limits>

#include "host/text/result_text.h"
#include "host/formats/vstpreset_file.h"
#include "params/identifiers.h"
#include "tests/presets/preset_bytes.h"

using namespace qvhost;
using namespace qvtest;

namespace {

// Eight bytes, the processor state inside kHostPreset. Their number fixes the offsets in the error
// texts below: the header takes 48 bytes, so the state ends and the list begins at 56, and a list
// of 8 bytes plus two 20-byte entries ends the file at 104.
const std::vector<unsigned char> kState = {0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3F};
const std::string kClassText = "DBB69834070348D28F1698C599CCBB0D";

// One chunk for assemble. The id has to be four characters, because a list entry is 20 bytes: 4
// for the id, 8 for the offset and 8 for the size.
struct Chunk {
    std::string id;
    std::vector<unsigned char> data;
};

// A file with the chunks' data in the order given and the list entries in
// `listed` order (indexes into `chunks`), then `trailing` bytes.
std::vector<unsigned char> assemble(const std::vector<Chunk>& chunks, const std::vector<int>& listed,
                                    std::size_t trailing = 0)
{
    // The first 48 bytes bring a valid magic, version and class id. The list offset copied with
    // them, at byte 40, fits only kHostPreset and is replaced below.
    std::vector<unsigned char> bytes(kHostPreset.begin(), kHostPreset.begin() + 48);
    std::vector<std::int64_t> offsets;
    for (const Chunk& c : chunks) {
        // Taken before the data is appended, so an empty chunk shares its offset with whatever
        // follows it, be it the next chunk or the list.
        offsets.push_back(static_cast<std::int64_t>(bytes.size()));
        bytes.insert(bytes.end(), c.data.begin(), c.data.end());
    }
    const std::size_t list = bytes.size();
    // Room for the list's 8-byte head, 20 bytes per entry and the trailing bytes. Head and entries
    // are overwritten below, so the 0xEE fill remains only in the trailing part.
    bytes.resize(list + 8 + 20 * listed.size() + trailing, 0xEE);
    put(bytes, 40, static_cast<std::int64_t>(list), 8);
    putText(bytes, list, "List");
    put(bytes, list + 4, static_cast<std::int64_t>(listed.size()), 4);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Entry i describes chunk listed[i]: with {2, 1, 0} the first entry names the chunk whose
        // data lies last.
        const Chunk& c = chunks[static_cast<std::size_t>(listed[i])];
        const std::size_t at = list + 8 + 20 * i;
        putText(bytes, at, c.id);
        put(bytes, at + 4, offsets[static_cast<std::size_t>(listed[i])], 8);
        put(bytes, at + 12, static_cast<std::int64_t>(c.data.size()), 8);
    }
    return bytes;
}

// Needs a preset that readPreset accepted: such a file has a Comp chunk, so find has something to
// dereference.
std::vector<unsigned char> comp(const PresetFile& p) { return p.data(*p.find("Comp")); }

}  // namespace

TEST(PresetWriter, WritesTheBytesHostsWrite)
{
    // An empty controller state is still a chunk and gets a list entry of size 0. Only nullopt
    // leaves the entry out, as the next line expects.
    EXPECT_EQ(writePreset({kClassText, kState, std::vector<unsigned char>(), std::nullopt}), kHostPreset);
    EXPECT_EQ(writePreset({kClassText, kState, std::nullopt, std::nullopt}), hostPresetWithoutController());
}

TEST(PresetWriter, InfoComesLastAndEverythingReadsBack)
{
    const std::string xml = presetInfoXml({{"Name", "Vocal Vibrato"}});
    const std::vector<unsigned char> bytes = writePreset({kClassText, kState, std::vector<unsigned char>{7}, xml});
    PresetFile preset;
    std::string error;
    ASSERT_TRUE(readPreset(bytes, preset, error)) << error;
    ASSERT_EQ(preset.chunks.size(), 3u);
    EXPECT_EQ(preset.chunks[2].id, "Info");
    // The last chunk ends exactly where the list begins, and the size check below leaves no byte
    // after the three entries.
    EXPECT_EQ(preset.chunks[2].offset + preset.chunks[2].size, preset.listOffset);
    EXPECT_EQ(static_cast<std::size_t>(preset.listOffset) + 8 + 3 * 20, bytes.size());
    EXPECT_EQ(comp(preset), kState);
    EXPECT_EQ(preset.data(*preset.find("Cont")), std::vector<unsigned char>{7});
    const std::vector<unsigned char> info = preset.data(preset.chunks[2]);
    EXPECT_EQ(std::string(info.begin(), info.end()), xml);
}

TEST(PresetReader, ToleratesWhatHostsDoDifferently)
{
    std::vector<unsigned char> lower = kHostPreset;
    putText(lower, 8, "dbb69834070348d28f1698c599ccbb0d");
    std::vector<unsigned char> trailing = kHostPreset;
    trailing.insert(trailing.end(), {1, 2, 3});
    // As long as kState but different, so the row with two Comp chunks passes only if the first
    // entry wins.
    const std::vector<unsigned char> other = {9, 9, 9, 9, 9, 9, 9, 9};
    // The chunks member counts list entries, unknown and repeated ids included. In the Info-first
    // row the data starts at 48, 51 and 59 and the list at 61, so Comp has to be found through its
    // entry, not by position. In the row with an empty chunk, Cont starts at 56, the list offset
    // itself, which is accepted because it has no bytes to overlap the list.
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        std::size_t chunks;
    } rows[] = {
        {"the host's file", kHostPreset, 2},
        {"no controller chunk", hostPresetWithoutController(), 1},
        {"lower-case class id", lower, 2},
        {"bytes after the list", trailing, 2},
        {"Info first, unknown chunk, Comp listed last",
         assemble({{"Info", {'<', '/', '>'}}, {"Comp", kState}, {"Xtra", {1, 2}}}, {0, 2, 1}), 3},
        {"Comp's data behind the others, list in reverse",
         assemble({{"Cont", {}}, {"Prog", {0, 0, 0, 0}}, {"Comp", kState}}, {2, 1, 0}), 3},
        {"an empty chunk at the list offset", assemble({{"Comp", kState}, {"Cont", {}}}, {0, 1}), 2},
        {"two Comp chunks: the first counts", assemble({{"Comp", kState}, {"Comp", other}}, {0, 1}), 2},
    };
    for (const auto& row : rows) {
        PresetFile preset;
        std::string error;
        ASSERT_TRUE(readPreset(row.bytes, preset, error)) << row.name << ": " << error;
        EXPECT_EQ(preset.chunks.size(), row.chunks) << row.name;
        EXPECT_EQ(comp(preset), kState) << row.name;
    }
}

TEST(PresetReader, RefusesMalformedFilesSayingWhatIsWrong)
{
    using Edit = void (*)(std::vector<unsigned char>&);
    // Each edit damages a fresh copy of the 104-byte file. Big-endian 56 (0x38) puts 0x38 in the
    // top byte, hence the huge offset in the message. Cut to 100 bytes, the file keeps 36 after
    // the list head ends at 64, enough for one 20-byte entry. A size of 16 from offset 48 ends at
    // 64, inside the file but past the list's start at 56. The largest 64-bit size plus offset 48
    // would overflow, so a bounds check built on that sum would go wrong.
    const struct {
        const char* name;
        Edit edit;
        const char* message;
    } rows[] = {
        {"empty file", [](auto& b) { b.clear(); }, "not a .vstpreset file: it does not start with \"VST3\""},
        {"wrong magic", [](auto& b) { putText(b, 0, "VST2"); }, "does not start with \"VST3\" but with \"VST2\""},
        {"unknown version", [](auto& b) { put(b, 4, 2, 4); }, "format version 2 is unknown"},
        {"header cut short", [](auto& b) { b.resize(40); }, "truncated: the header needs 48 bytes, the file has 40"},
        {"class id with a non-hex digit", [](auto& b) { putText(b, 13, "G"); }, "the class id is not 32 hex digits"},
        {"class id ended by a NUL", [](auto& b) { b[39] = 0; }, "the class id is not 32 hex digits"},
        {"list offset past the end", [](auto& b) { put(b, 40, 104, 8); },
         "the chunk list offset 104 lies outside the file's 104 bytes"},
        {"list offset stored big-endian", [](auto& b) { put(b, 40, 0x3800000000000000, 8); },
         "the chunk list offset 4035225266123964416 lies outside the file's 104 bytes"},
        {"list offset negative", [](auto& b) { put(b, 40, -56, 8); }, "the chunk list offset -56 lies outside"},
        {"list offset in the header", [](auto& b) { put(b, 40, 8, 8); },
         "lies outside the file's 104 bytes (inside the header)"},
        {"list offset into the data", [](auto& b) { put(b, 40, 48, 8); },
         "no chunk list at offset 48: found 00 00 40 40 instead of \"List\""},
        {"empty list", [](auto& b) { put(b, kListAt + 4, 0, 4); }, "the chunk list has 0 entries"},
        {"list declares more entries than the file holds", [](auto& b) { put(b, kListAt + 4, 3, 4); },
         "truncated: the chunk list declares 3 entries, the file holds 2"},
        {"file cut inside the list", [](auto& b) { b.resize(100); },
         "truncated: the chunk list declares 2 entries, the file holds 1"},
        {"chunk past the end of the file", [](auto& b) { put(b, kCompEntry + 4, 200, 8); },
         "chunk \"Comp\" (offset 200, 8 bytes) reaches past the end of the file (104 bytes)"},
        {"chunk size reaching past the end",
         [](auto& b) { put(b, kCompEntry + 12, std::numeric_limits<std::int64_t>::max(), 8); },
         "chunk \"Comp\" (offset 48, 9223372036854775807 bytes) reaches past the end of the file"},
        {"chunk running into the list", [](auto& b) { put(b, kCompEntry + 12, 16, 8); },
         "chunk \"Comp\" (offset 48, 16 bytes) overlaps the chunk list at 56"},
        {"chunk inside the header", [](auto& b) { put(b, kCompEntry + 4, 40, 8); },
         "chunk \"Comp\" (offset 40, 8 bytes) starts inside the 48-byte header"},
        {"negative chunk size", [](auto& b) { put(b, kContEntry + 12, -1, 8); },
         "chunk \"Cont\" (offset 56, -1 bytes) has a negative size"},
        {"no Comp chunk", [](auto& b) { putText(b, kCompEntry, "comp"); },
         "no \"Comp\" chunk: the file holds no processor state"},
    };
    for (const auto& row : rows) {
        std::vector<unsigned char> bytes = kHostPreset;
        row.edit(bytes);
        PresetFile preset;
        std::string error;
        EXPECT_FALSE(readPreset(bytes, preset, error)) << row.name;
        EXPECT_NE(error.find(row.message), std::string::npos) << row.name << ": " << error;
    }
}

// The text is the identifier's four numbers on every platform: Linux and
// macOS hold the bytes in text order, Windows the first three groups in
// COM order. Hexing the COM bytes in memory order is the classic mistake.
TEST(PresetClassId, SameTextFromEitherByteOrder)
{
    constexpr QvTuid text = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D", QvTuidOrder::text);
    constexpr QvTuid com = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D", QvTuidOrder::com);
    const struct {
        const char* name;
        QvTuid id;
        QvTuidOrder order;
    } rows[] = {{"Linux and macOS order", text, QvTuidOrder::text}, {"Windows order", com, QvTuidOrder::com}};
    for (const auto& row : rows) {
        EXPECT_EQ(tuidText(row.id.bytes, row.order), kClassText) << row.name;
        char back[16];
        ASSERT_TRUE(classIdFromText(kClassText, back, row.order)) << row.name;
        EXPECT_TRUE(qvTuidEquals(back, row.id)) << row.name;
        ASSERT_TRUE(classIdFromText("dbb69834070348d28f1698c599ccbb0d", back, row.order)) << row.name;
        EXPECT_TRUE(qvTuidEquals(back, row.id)) << row.name << ", lower case";
    }
    // COM bytes read in text order show the swap: the first group reverses four bytes, DBB69834 to
    // 3498B6DB, the next two reverse two each, 0703 to 0307 and 48D2 to D248, and the last eight
    // bytes stay.
    EXPECT_EQ(tuidText(com.bytes, QvTuidOrder::text), "3498B6DB0307D2488F1698C599CCBB0D");
    // This build's own identifier, in its platform's order.
    EXPECT_EQ(tuidText(dataPluginCID.bytes), kClassText);
    char parsed[16];
    // No order is given, so the default has to match the one dataPluginCID was built with.
    ASSERT_TRUE(classIdFromText(kClassText, parsed));
    EXPECT_TRUE(qvTuidEquals(parsed, dataPluginCID));
}

TEST(PresetInfo, AttributesSurviveEscapingAndOtherWriters)
{
    // Covers characters that markup reserves, both kinds of quote, and a tab, which XML readers
    // may turn into a space when it stands unescaped in an attribute value. The empty value has to
    // come back as an attribute, not vanish.
    const PresetAttributes attributes = {
        {"PlugInName", "Quorvel vibrato example"}, {"Name", "Tom's <\"loud\"> & wide\ttake"}, {"Empty", ""}};
    EXPECT_EQ(presetInfoAttributes(presetInfoXml(attributes)), attributes);
    // Another writer: a byte-order mark, single quotes, attributes in another order, a character reference.
    const std::string other =
        "\xEF\xBB\xBF<?xml version='1.0'?><MetaInfo><Attribute flags='' value='Caf&#xE9; &amp; bar' "
        "type='string' id='Name'/><Attribute id=\"valueless\"/></MetaInfo>";
    // The character reference E9 arrives as the UTF-8 bytes C3 A9. The attribute with an id but no
    // value is dropped, unlike one whose value is empty.
    EXPECT_EQ(presetInfoAttributes(other), (PresetAttributes{{"Name", "Caf\xC3\xA9 & bar"}}));
}
