/*
 * Moves audio between per-channel float vectors and sound files: writing weaves the channels into
 * one frame-ordered buffer, reading splits such a buffer back into channels. An open failure, or a
 * frame count that falls short, reaches the caller as false or as an unset `ok`.
 */
#include "tests/host/wav_files.h"

#include <sndfile.h>

namespace qvtest {

bool writeAudio(const std::string& path, const Channels& channels, int rate, int format)
{
    SF_INFO info{};
    info.channels = static_cast<int>(channels.size());
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    // The first channel sets the length, so every other channel must hold at least as many
    // samples.
    const std::size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < frames; ++i)
        for (const auto& c : channels) interleaved.push_back(c[i]);
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // The close comes first in the condition, so it runs even after a short write.
    return sf_close(file) == 0 && written == static_cast<sf_count_t>(frames);
}

bool writeWav(const std::string& path, const Channels& channels, int rate, int subtype)
{
    return writeAudio(path, channels, rate, SF_FORMAT_WAV | (subtype ? subtype : SF_FORMAT_FLOAT));
}

WavContent readWav(const std::string& path)
{
    WavContent content;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return content;
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t n = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    content.rate = info.samplerate;
    content.format = info.format;
    content.channels.assign(static_cast<std::size_t>(info.channels), {});
    for (sf_count_t i = 0; i < n; ++i)
        for (int c = 0; c < info.channels; ++c)
            content.channels[static_cast<std::size_t>(c)].push_back(
                interleaved[static_cast<std::size_t>(i * info.channels + c)]);
    // A short read keeps the frames that arrived but leaves `ok` false.
    content.ok = n == info.frames;
    return content;
}

}  // namespace qvtest
