// The .vstpreset reader over the fuzzer's bytes: a file it accepts has every
// chunk inside the file and clear of the header and the list, a 'Comp'
// chunk, and writes back into a file that reads the same. The bytes are also
// read as the 'Info' chunk's markup on their own, so large text reaches that
// parser without a file around it (an input that takes long is a finding:
// tests/fuzz/vstpreset.options).
#include <cstdint>
#include <string>
#include <vector>

#include "host/formats/vstpreset_file.h"
#include "tests/fuzz/fuzz_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qvhost::presetInfoAttributes(std::string(reinterpret_cast<const char*>(data), size));
    qvhost::PresetFile preset;
    std::string error;
    if (!qvhost::readPreset(std::vector<unsigned char>(data, data + size), preset, error)) {
        QV_FUZZ_CHECK(!error.empty());
        return 0;
    }
    const auto fileSize = static_cast<std::int64_t>(preset.bytes.size());
    QV_FUZZ_CHECK(preset.find("Comp") != nullptr);
    for (const qvhost::PresetChunk& c : preset.chunks) {
        QV_FUZZ_CHECK(c.offset >= qvhost::kPresetHeaderSize && c.size >= 0 && c.offset + c.size <= fileSize);
        QV_FUZZ_CHECK(c.size == 0 || c.offset + c.size <= preset.listOffset || c.offset >= preset.listOffset + 8);
    }
    qvhost::PresetContent content{preset.classIdText, preset.data(*preset.find("Comp")), std::nullopt, std::nullopt};
    if (const qvhost::PresetChunk* own = preset.find("Cont")) content.controller = preset.data(*own);
    if (const qvhost::PresetChunk* info = preset.find("Info")) {
        const std::vector<unsigned char> xml = preset.data(*info);
        content.info = std::string(xml.begin(), xml.end());
        qvhost::presetInfoAttributes(*content.info);
    }
    qvhost::PresetFile again;
    QV_FUZZ_CHECK(qvhost::readPreset(qvhost::writePreset(content), again, error));
    QV_FUZZ_CHECK(again.data(*again.find("Comp")) == content.component);
    return 0;
}
