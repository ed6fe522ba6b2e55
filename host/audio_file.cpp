#include "host/audio_file.h"

#include <sndfile.h>

#include <filesystem>

namespace qvhost {

AudioReader::~AudioReader()
{
    if (file_ != nullptr) sf_close(file_);
}

bool AudioReader::open(const std::string& path)
{
    path_ = path;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error_ = "input file " + path + " does not exist";
        return false;
    }
    if (std::filesystem::is_directory(path, ec)) {
        error_ = "input " + path + " is a folder, not an audio file";
        return false;
    }
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (file_ == nullptr) {
        error_ = "cannot read " + path + " as audio: " + sf_strerror(nullptr);
        return false;
    }
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
    return true;
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames)
{
    const sf_count_t n = sf_readf_float(file_, interleaved, frames);
    if (n < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        error_ = "cannot read " + path_ + ": " + sf_strerror(file_);
        return -1;
    }
    return n;
}

AudioWriter::~AudioWriter()
{
    if (file_ != nullptr) sf_close(file_);
}

bool AudioWriter::open(OutputFile& target, int channels, int sampleRate)
{
    path_ = target.path();
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    file_ = sf_open_fd(target.fd(), SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) {
        error_ = "cannot write " + path_ + ": " + sf_strerror(nullptr);
        return false;
    }
    return true;
}

bool AudioWriter::write(const float* interleaved, std::int64_t frames)
{
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        error_ = "cannot write " + path_ + ": " + sf_strerror(file_);
        return false;
    }
    return true;
}

bool AudioWriter::close()
{
    if (file_ == nullptr) return true;
    const int result = sf_close(file_);
    file_ = nullptr;
    if (result != 0) {
        error_ = "cannot write " + path_ + ": " + sf_error_number(result);
        return false;
    }
    return true;
}

bool writeAudioFile(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                    std::string& error)
{
    OutputFile target;
    AudioWriter writer;
    if (!target.create(path)) {
        error = target.error();
        return false;
    }
    const std::size_t count = channels.size();
    if (!writer.open(target, static_cast<int>(count), sampleRate)) {
        error = writer.error();
        return false;
    }
    const std::size_t frames = count ? channels[0].size() : 0;
    std::vector<float> interleaved(frames * count);
    for (std::size_t i = 0; i < frames; ++i)
        for (std::size_t c = 0; c < count; ++c) interleaved[i * count + c] = channels[c][i];
    if (!writer.write(interleaved.data(), static_cast<std::int64_t>(frames)) || !writer.close()) {
        error = writer.error();
        return false;
    }
    if (!target.commit()) {
        error = target.error();
        return false;
    }
    return true;
}

}  // namespace qvhost
