/*
 * Turns the bytes of a .vstpreset into a checked PresetFile and back, and does the same for the
 * attribute XML of its 'Info' chunk. Reading takes three steps, header, list head, then entries,
 * and each relies on bounds the step before has established. A step returns an empty string for
 * success or the message to report, and readPreset stops at the first message. Writing lays the
 * chunks down first and fills the list offset into the header at the end. The XML half is a small
 * scanner for Attribute elements, not a general parser, and works on text alone.
 */
#include "host/formats/vstpreset_file.h"

#include <cstring>
#include <string_view>

#include "host/text/result_text.h"

namespace qvhost {

namespace {

// Both sizes take part in the bounds checks below, so they must match what writePreset emits: 4 +
// 4 bytes of list head, 4 + 8 + 8 bytes for an entry.
constexpr std::int64_t kListHeaderSize = 8;  // 'List' and the entry count
constexpr std::int64_t kEntrySize = 20;      // id, offset, size

// Assembles the bytes from the highest down, so the result does not depend on the machine's byte
// order: 30 01 00 00 gives 0x130, which is 304. The caller must have checked that `width` bytes
// exist at `at`.
std::int64_t readLittle(const std::vector<unsigned char>& bytes, std::int64_t at, int width)
{
    std::uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[static_cast<std::size_t>(at + i)];
    // Four-byte fields are signed: FF FF FF FF must come out as -1, not 4294967295, so that the
    // test for a count of zero or less catches it.
    if (width == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
}

void appendLittle(std::vector<unsigned char>& bytes, std::int64_t value, int width)
{
    // Shifting the unsigned form gives the same bytes for a negative value as its two's complement
    // has in memory.
    const auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

void appendText(std::vector<unsigned char>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Four bytes as 'Comp', with anything unprintable in hex.
std::string idText(const std::vector<unsigned char>& bytes, std::int64_t at)
{
    // Reads four bytes unchecked, so callers test the file's length first.
    const unsigned char* id = bytes.data() + at;
    std::string printable;
    bool plain = true;
    for (int i = 0; i < 4; ++i) {
        plain = plain && id[i] >= 0x20 && id[i] < 0x7F;
        printable += static_cast<char>(id[i]);
    }
    return plain ? "\"" + printable + "\"" : hexBytes({id, 4});
}

std::string number(std::int64_t n) { return std::to_string(n); }

// The value of one hex digit in either case, or -1, which classIdFromText takes as a refusal of
// the whole text.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Where a chunk may lie: after the header, inside the file, clear of the list.
std::string placeChunk(const PresetChunk& c, std::int64_t fileSize, std::int64_t listOffset, std::int64_t listEnd)
{
    const std::string name = "chunk \"" + c.id + "\" (offset " + number(c.offset) + ", " + number(c.size) + " bytes)";
    // The order of these tests matters: with a negative size ruled out first, the later arithmetic
    // can neither overflow nor wrap.
    if (c.size < 0) return name + " has a negative size";
    if (c.offset < kPresetHeaderSize) return name + " starts inside the 48-byte header";
    // Compares with the room left instead of adding offset and size, as the sum of two large
    // values from the file could overflow. At offset 100 in a file of 176 bytes, a size of 76 fits
    // and 77 does not.
    if (c.offset > fileSize || c.size > fileSize - c.offset)
        return name + " reaches past the end of the file (" + number(fileSize) + " bytes)";
    const std::int64_t end = c.offset + c.size;
    // Both ranges exclude their end, so a chunk may touch the list: bytes 48 to 148 and a list at
    // 148 do not overlap. An empty chunk covers no byte and passes.
    if (c.size > 0 && c.offset < listEnd && end > listOffset)
        return name + " overlaps the chunk list at " + number(listOffset);
    return {};
}

}  // namespace

const PresetChunk* PresetFile::find(const char* id) const
{
    // The pointer leads into `chunks` and is good only until that vector changes or the PresetFile
    // goes away.
    for (const PresetChunk& c : chunks)
        if (c.id == id) return &c;
    return nullptr;
}

std::vector<unsigned char> PresetFile::data(const PresetChunk& chunk) const
{
    // Copies without a bounds check of its own: the chunk must come from this PresetFile after
    // readPreset returned true, since placeChunk is what proved that the range lies inside
    // `bytes`.
    const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(chunk.offset);
    return {from, from + static_cast<std::ptrdiff_t>(chunk.size)};
}

namespace {

// The 48-byte header: magic, format version, class id and the list's offset.
std::string readHeader(const std::vector<unsigned char>& bytes, PresetFile& preset)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    // The magic is tested before the full length, so a short file of another kind is called
    // foreign rather than truncated. The size test comes first because memcmp needs four bytes to
    // look at.
    if (size < 4 || std::memcmp(bytes.data(), "VST3", 4) != 0)
        return "not a .vstpreset file: it does not start with \"VST3\"" +
               (size >= 4 ? " but with " + idText(bytes, 0) : std::string());
    if (size < kPresetHeaderSize) return "truncated: the header needs 48 bytes, the file has " + number(size);
    preset.version = static_cast<std::int32_t>(readLittle(bytes, 4, 4));
    if (preset.version != kPresetVersion)
        return "format version " + number(preset.version) + " is unknown (version 1 is the one in use)";
    preset.classIdText.assign(bytes.begin() + 8, bytes.begin() + 40);
    // Only the verdict counts here, so the decoded bytes are dropped and the default byte order
    // makes no difference.
    if (char id[16]; !classIdFromText(preset.classIdText, id)) return "the class id is not 32 hex digits";
    preset.listOffset = readLittle(bytes, 40, 8);
    return {};
}

// The chunk list's place in the file and its number of entries, which must fit.
std::string readListHead(const std::vector<unsigned char>& bytes, const PresetFile& preset, std::int64_t& count)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    // The header check left at least 48 bytes, so the subtraction stays positive, and passing this
    // test means that the eight bytes of the list head can be read.
    if (preset.listOffset < kPresetHeaderSize || preset.listOffset > size - kListHeaderSize)
        return "the chunk list offset " + number(preset.listOffset) + " lies outside the file's " + number(size) +
               " bytes" +
               (preset.listOffset >= 0 && preset.listOffset < kPresetHeaderSize ? " (inside the header)" : "");
    if (std::memcmp(bytes.data() + preset.listOffset, "List", 4) != 0)
        return "no chunk list at offset " + number(preset.listOffset) + ": found " + idText(bytes, preset.listOffset) +
               " instead of \"List\"";
    count = readLittle(bytes, preset.listOffset + 4, 4);
    if (count <= 0) return "the chunk list has " + number(count) + " entries";
    // Whole entries that fit after the list head. In a file of 176 bytes with its list at 148,
    // (176 - 148 - 8) / 20 = 1. Bounding the count by this before the loop keeps the entry reads
    // inside the file and a huge declared count from being believed.
    const std::int64_t room = (size - preset.listOffset - kListHeaderSize) / kEntrySize;
    if (count > room)
        return "truncated: the chunk list declares " + number(count) + " entries, the file holds " + number(room);
    return {};
}

// Each entry of the list, every chunk placed inside the file and clear of
// the header and the list.
std::string readChunks(const std::vector<unsigned char>& bytes, PresetFile& preset, std::int64_t count)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    // At most the file size, as readListHead has limited the count. With a list at 148 and one
    // entry it is 148 + 8 + 20 = 176.
    const std::int64_t listEnd = preset.listOffset + kListHeaderSize + count * kEntrySize;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = preset.listOffset + kListHeaderSize + i * kEntrySize;
        PresetChunk c;
        c.id.assign(bytes.begin() + at, bytes.begin() + at + 4);
        c.offset = readLittle(bytes, at + 4, 8);
        c.size = readLittle(bytes, at + 12, 8);
        if (std::string why = placeChunk(c, size, preset.listOffset, listEnd); !why.empty()) return why;
        preset.chunks.push_back(std::move(c));
    }
    // Checked after the loop because the entries may come in any order.
    if (preset.find("Comp") == nullptr) return "no \"Comp\" chunk: the file holds no processor state";
    return {};
}

}  // namespace

// Clears `preset` first, so nothing of an earlier file survives. The bytes are moved in only after
// all checks pass: after a false return the preset may hold some parsed fields but no bytes, and
// data() must not be used on it.
bool readPreset(std::vector<unsigned char> bytes, PresetFile& preset, std::string& error)
{
    preset = PresetFile{};
    std::int64_t count = 0;
    error = readHeader(bytes, preset);
    if (error.empty()) error = readListHead(bytes, preset, count);
    if (error.empty()) error = readChunks(bytes, preset, count);
    if (!error.empty()) return false;
    preset.bytes = std::move(bytes);
    return true;
}

// The class id text must be exactly 32 characters, which is not checked here: the header is 48
// bytes only then, and the offset filled in at the end goes to fixed positions. With a 'Comp' of
// 100 bytes and a 'Cont' of 20, the chunks start at 48 and 148 and the list at 168.
std::vector<unsigned char> writePreset(const PresetContent& content)
{
    std::vector<unsigned char> out;
    appendText(out, "VST3");
    appendLittle(out, kPresetVersion, 4);
    appendText(out, content.classIdText);
    appendLittle(out, 0, 8);  // the list offset, filled in below
    std::vector<PresetChunk> chunks;
    auto addChunk = [&](const char* id, const unsigned char* data, std::size_t size) {
        // The offset is the output's size before the bytes are added, so the entry must be
        // recorded first.
        chunks.push_back({id, static_cast<std::int64_t>(out.size()), static_cast<std::int64_t>(size)});
        out.insert(out.end(), data, data + size);
    };
    addChunk("Comp", content.component.data(), content.component.size());
    if (content.controller) addChunk("Cont", content.controller->data(), content.controller->size());
    if (content.info)
        addChunk("Info", reinterpret_cast<const unsigned char*>(content.info->data()), content.info->size());
    const auto listOffset = static_cast<std::int64_t>(out.size());
    appendText(out, "List");
    appendLittle(out, static_cast<std::int64_t>(chunks.size()), 4);
    for (const PresetChunk& c : chunks) {
        appendText(out, c.id);
        appendLittle(out, c.offset, 8);
        appendLittle(out, c.size, 8);
    }
    // Overwrites the eight zeros at 40, which is 4 + 4 + 32 bytes into the file, lowest byte first
    // like the other integers.
    for (int i = 0; i < 8; ++i)
        out[static_cast<std::size_t>(40 + i)] = static_cast<unsigned char>(listOffset >> (8 * i));
    return out;
}

bool classIdFromText(const std::string& text, char (&bytes)[16], QvTuidOrder order)
{
    if (text.size() != 32) return false;
    // Two digits make one byte: "5A" gives 5 * 16 + 10 = 0x5A. On a bad digit the bytes before it
    // have already been written, so the array means something only after true.
    for (int i = 0; i < 16; ++i) {
        const int hi = hexValue(text[static_cast<std::size_t>(2 * i)]);
        const int lo = hexValue(text[static_cast<std::size_t>(2 * i + 1)]);
        if (hi < 0 || lo < 0) return false;
        // Text position i holds byte kQvTuidComIndex[i] of a COM-order identifier.
        bytes[order == QvTuidOrder::com ? kQvTuidComIndex[i] : i] = static_cast<char>(hi * 16 + lo);
    }
    return true;
}

namespace {

// The five characters XML text may not hold as they are.
struct Entity {
    char c;
    const char* name;
};
constexpr Entity kEntities[] = {{'&', "amp"}, {'<', "lt"}, {'>', "gt"}, {'"', "quot"}, {'\'', "apos"}};

std::string escapeXml(const std::string& text)
{
    std::string out;
    // Control characters become numeric references, a tab "&#9;". The cast to unsigned matters:
    // where char is signed, the bytes of a UTF-8 sequence are negative and would otherwise pass
    // for control characters.
    for (const char c : text) {
        const Entity* named = nullptr;
        for (const Entity& e : kEntities)
            if (e.c == c) named = &e;
        if (named != nullptr)
            out += std::string("&") + named->name + ";";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
            out += c;
    }
    return out;
}

// Character references as one UTF-8 sequence.
void appendUtf8(std::string& out, unsigned long code)
{
    // The first byte tells the length and each later one carries six bits: 0x20AC becomes E2 82
    // AC. A code of 0x110000 or more adds nothing.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The longest reference taken between '&' and ';' ("#x10FFFF", or a decimal
// one with leading zeros): past it an '&' is a character of its own, so a
// run of them costs one look each.
constexpr std::size_t kLongestReference = 32;

std::string unescapeXml(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The extra character in the window leaves room for the semicolon itself. The position
        // found counts from just after the '&', so it is also the length of the name.
        const std::size_t semicolon =
            text[i] == '&' ? text.substr(i + 1, kLongestReference + 1).find(';') : std::string_view::npos;
        if (semicolon == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string name(text.substr(i + 1, semicolon));
        bool known = false;
        for (const Entity& e : kEntities)
            if (name == e.name) {
                out += e.c;
                known = true;
            }
        if (!known && name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            char* end = nullptr;
            const unsigned long code = std::strtoul(name.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
            known = end != nullptr && *end == '\0';
            if (known) appendUtf8(out, code);
        }
        // An unknown reference stays as text: only its '&' is copied here, and the rest follows in
        // later turns of the loop.
        if (!known) {
            out += text[i];
            continue;
        }
        // Moves to the semicolon, and the loop's own step goes past it. In "a&lt;b" the '&' is at
        // 1 and the semicolon at 2 after it, so i becomes 4 and then 5, the 'b'. What was decoded
        // is not scanned again, so "&amp;lt;" yields "&lt;".
        i += semicolon + 1;
    }
    return out;
}

// The value of attribute `name` in one element's text.
std::optional<std::string> xmlAttribute(std::string_view element, std::string_view name)
{
    for (std::size_t at = element.find(name); at != std::string_view::npos; at = element.find(name, at + 1)) {
        // The name must follow white space, so that "id" is not found at the end of a longer name
        // such as "uid". The '=' tested below rules out longer names that merely begin with it.
        const bool starts = at > 0 && (element[at - 1] == ' ' || element[at - 1] == '\t' || element[at - 1] == '\n');
        std::size_t i = at + name.size();
        while (i < element.size() && element[i] == ' ') ++i;
        if (!starts || i >= element.size() || element[i] != '=') continue;
        ++i;
        while (i < element.size() && element[i] == ' ') ++i;
        if (i >= element.size() || (element[i] != '"' && element[i] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may stand
        // inside.
        const std::size_t close = element.find(element[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        return unescapeXml(element.substr(i + 1, close - i - 1));
    }
    return std::nullopt;
}

}  // namespace

std::string presetInfoXml(const PresetAttributes& attributes)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MetaInfo>\n";
    // Escaping keeps '<', '>' and quotes out of the values, which presetInfoAttributes relies on
    // to find where an element and a value end.
    for (const auto& [id, value] : attributes)
        xml += "\t<Attribute id=\"" + escapeXml(id) + "\" value=\"" + escapeXml(value) +
               "\" type=\"string\" flags=\"writeProtected\"/>\n";
    xml += "</MetaInfo>\n";
    return xml;
}

// One pass: an element ends at its '>', and a '<' before that (which XML
// does not allow inside one) ends it unread, so no byte is looked at twice.
PresetAttributes presetInfoAttributes(const std::string& xml)
{
    PresetAttributes attributes;
    const std::string_view text(xml);
    for (std::size_t at = text.find("<Attribute"); at != std::string_view::npos;) {
        // The search starts after the element's own '<', which would otherwise be found at once.
        const std::size_t end = text.find_first_of("<>", at + 1);
        if (end == std::string_view::npos) break;
        if (text[end] == '>') {
            const std::string_view element = text.substr(at, end - at);
            const auto id = xmlAttribute(element, "id");
            const auto value = xmlAttribute(element, "value");
            // An element that lacks either attribute is passed over without an error. Order and
            // repeated ids are kept as they stand in the text.
            if (id && value) attributes.emplace_back(*id, *value);
        }
        // Resumes at `end`, not after it, as a '<' found there may itself open the next element.
        at = text.find("<Attribute", end);
    }
    return attributes;
}

}  // namespace qvhost
