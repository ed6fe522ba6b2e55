// .vstpreset files: reading with every check a damaged or foreign file
// needs, and writing the layout hosts write. The file is a 48-byte header
// (magic, version, the processor's class id as 32 hex digits, the offset of
// the chunk list), the chunks' bytes, and the list of (id, offset, size)
// entries. All integers are little-endian on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

inline constexpr std::int32_t kPresetVersion = 1;
inline constexpr std::int64_t kPresetHeaderSize = 48;

struct PresetChunk {
    std::string id;  // four bytes, as in the file
    std::int64_t offset = 0;
    std::int64_t size = 0;
};

struct PresetFile {
    std::int32_t version = 0;
    std::string classIdText;  // the 32 digits as the file has them
    std::int64_t listOffset = 0;
    std::vector<PresetChunk> chunks;   // in list order
    std::vector<unsigned char> bytes;  // the whole file

    // The first chunk with this id (as hosts read it), or null.
    const PresetChunk* find(const char* id) const;
    std::vector<unsigned char> data(const PresetChunk& chunk) const;
};

// Checks and splits a whole file. Refuses wrong magic, an unknown version, a
// class id that is not 32 hex digits, a truncated header or list, a list or
// chunk outside the file or across the header or list, and a file without a
// 'Comp' chunk; false with a message saying what is wrong.
bool readPreset(std::vector<unsigned char> bytes, PresetFile& preset, std::string& error);

struct PresetContent {
    std::string classIdText;                               // 32 upper-case hex digits
    std::vector<unsigned char> component;                  // 'Comp'
    std::optional<std::vector<unsigned char>> controller;  // 'Cont', when the host has one
    std::optional<std::string> info;                       // 'Info' XML, always last
};

// The file as hosts write it: header, 'Comp', 'Cont', 'Info', then the list.
std::vector<unsigned char> writePreset(const PresetContent& content);

// The 16 bytes that the class id text names, in the given byte order; false
// unless the text is exactly 32 hex digits (either letter case).
bool classIdFromText(const std::string& text, char (&bytes)[16], QvTuidOrder order = kQvPlatformTuidOrder);

// The 'Info' meta information: a MetaInfo element of string attributes
// (id, value), and those attributes read back from such XML.
using PresetAttributes = std::vector<std::pair<std::string, std::string>>;
std::string presetInfoXml(const PresetAttributes& attributes);
PresetAttributes presetInfoAttributes(const std::string& xml);

}  // namespace qvhost
