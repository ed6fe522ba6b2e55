// Audio files through libsndfile: any file that it reads at a sample rate
// from 8 kHz to 768 kHz, and output in any type it writes (32-bit float WAV
// unless told otherwise; RF64 where a WAV file could not hold it). Kept apart
// so a build without libsndfile can leave the audio-file commands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/formats/output_file.h"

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
    // As the header gives it; the file may hold fewer.
    std::int64_t frames() const { return frames_; }
    // True when the header gives sizes that the file does not hold.
    bool headerMismatch() const { return headerMismatch_; }
    // Reads up to `frames` interleaved frames; the count read, 0 at the end,
    // -1 on a read error.
    std::int64_t read(float* interleaved, std::int64_t frames);
    const std::string& error() const { return error_; }

private:
    struct MemoryFile;
    // `failure`: libsndfile's reason when the open failed.
    bool opened(sf_private_tag* file, const SF_INFO& info, const std::string& failure);

    sf_private_tag* file_ = nullptr;
    std::unique_ptr<MemoryFile> memory_;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::int64_t frames_ = 0;
    bool headerMismatch_ = false;
    std::string path_;
    std::string error_;
};

// The sample rates qvhost reads and renders.
inline constexpr int kLowestSampleRate = 8000;
inline constexpr int kHighestSampleRate = 768000;

class AudioWriter {
public:
    AudioWriter() = default;
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;
    ~AudioWriter();

    // Into `target`, as `format` (libsndfile's major type | subtype; 0:
    // 32-bit float WAV). A WAV output becomes RF64 when `expectedFrames`
    // would pass what a WAV file holds (4 GiB), and refuses to grow past that.
    // Integer samples are clipped.
    bool open(OutputFile& target, int channels, int sampleRate, std::int64_t expectedFrames, int format = 0);
    bool write(const float* interleaved, std::int64_t frames);
    // Finishes the header; the caller then commits `target`, which puts it on disk.
    bool close();
    const std::string& error() const { return error_; }

private:
    sf_private_tag* file_ = nullptr;
    bool rf64_ = false;
    std::uint64_t bytesPerFrame_ = 0;
    std::uint64_t written_ = 0;  // bytes of samples
    std::string path_;
    std::string error_;
};

// A whole file written as 32-bit float WAV through a temporary file.
bool writeAudioFile(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                    std::string& error);

}  // namespace qvhost
