// Audio files through libsndfile: any PCM or float WAV, AIFF or FLAC that it
// reads, and 32-bit float WAV output. Kept apart so a build without
// libsndfile can leave the audio-file commands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/output_file.h"

struct sf_private_tag;
struct SF_INFO;

namespace qvhost {

class AudioReader {
public:
    AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;
    ~AudioReader();

    // False with error() naming the file and the reason.
    bool open(const std::string& path);
    // The same for a file already in memory, named `name` in messages; the
    // bytes must outlive the reader.
    bool openMemory(const unsigned char* bytes, std::size_t size, const std::string& name);
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    std::int64_t frames() const { return frames_; }
    // Reads up to `frames` interleaved frames; the count read, 0 at the end,
    // -1 on a read error.
    std::int64_t read(float* interleaved, std::int64_t frames);
    const std::string& error() const { return error_; }

private:
    struct MemoryFile;
    bool opened(sf_private_tag* file, const SF_INFO& info);

    sf_private_tag* file_ = nullptr;
    std::unique_ptr<MemoryFile> memory_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::int64_t frames_ = 0;
    std::string path_;
    std::string error_;
};

class AudioWriter {
public:
    AudioWriter() = default;
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;
    ~AudioWriter();

    // 32-bit float WAV into the temporary file of `target`.
    bool open(OutputFile& target, int channels, int sampleRate);
    bool write(const float* interleaved, std::int64_t frames);
    // Finishes the header; the caller then commits `target`.
    bool close();
    const std::string& error() const { return error_; }

private:
    sf_private_tag* file_ = nullptr;
    std::string path_;
    std::string error_;
};

// A whole file written as 32-bit float WAV through a temporary file.
bool writeAudioFile(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                    std::string& error);

}  // namespace qvhost
