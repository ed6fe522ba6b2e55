// The host's audio-file reader over the fuzzer's bytes, through libsndfile's
// virtual I/O: a file it opens is read to its end in blocks, the way render
// reads its input, and never yields more frames than asked for.
#include <cstdint>
#include <vector>

#include "host/formats/audio_file.h"
#include "tests/fuzz/fuzz_plugin.h"

namespace {
constexpr std::int64_t kBlockFrames = 256;
constexpr std::int64_t kMostFrames = 1 << 16;  // enough to reach the end of any small file
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qvhost::AudioReader reader;
    if (!reader.openMemory(data, size, "fuzz.wav")) {
        QV_FUZZ_CHECK(!reader.error().empty());
        return 0;
    }
    QV_FUZZ_CHECK(reader.channels() > 0);
    std::vector<float> interleaved(static_cast<std::size_t>(kBlockFrames * reader.channels()));
    for (std::int64_t total = 0; total < kMostFrames;) {
        const std::int64_t n = reader.read(interleaved.data(), kBlockFrames);
        QV_FUZZ_CHECK(n >= -1 && n <= kBlockFrames);
        if (n <= 0) break;
        total += n;
    }
    return 0;
}
