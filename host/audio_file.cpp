/*
 * Reads audio through libsndfile, from a path or from bytes in memory, and writes 32-bit float WAV
 * into the temporary file of an OutputFile. Both ways of opening a reader end in opened(), which
 * keeps the handle and the stream's channels, rate and length for read(). Writing has a fixed
 * order, which writeAudioFile shows: create the target, open the writer on its descriptor, write,
 * close, and commit only when all of that succeeded.
 */
#include "host/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

namespace qvhost {

// The bytes of a file in memory and the read position, behind libsndfile's
// virtual I/O.
struct AudioReader::MemoryFile {
    const unsigned char* bytes;
    sf_count_t size;
    sf_count_t position = 0;

    static MemoryFile& of(void* user) { return *static_cast<MemoryFile*>(user); }
    static sf_count_t length(void* user) { return of(user).size; }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        MemoryFile& m = of(user);
        // A whence other than SEEK_CUR or SEEK_END counts from the start. With size 100, SEEK_END
        // and offset -10 give base 100 and position 90.
        const sf_count_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? m.size : 0;
        // As in a file: anywhere from the start on, past the end included.
        if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
        m.position = base + offset;
        return m.position;
    }
    static sf_count_t read(void* to, sf_count_t count, void* user)
    {
        MemoryFile& m = of(user);
        // A position past the end makes size - position negative; the inner max turns that into 0,
        // as clamp needs an upper bound no lower than its lower one. With size 100 and position
        // 90, a request for 16 bytes gives 10.
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(0, m.size - m.position));
        if (n > 0) std::memcpy(to, m.bytes + m.position, static_cast<std::size_t>(n));
        m.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).position; }
};

// Defined here and not in the header because unique_ptr needs the complete MemoryFile to delete
// it.
AudioReader::AudioReader() = default;

AudioReader::~AudioReader()
{
    // The body runs before the members are destroyed, so memory_ still exists while libsndfile
    // closes.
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
    return opened(sf_open(path.c_str(), SFM_READ, &info), info);
}

bool AudioReader::openMemory(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    path_ = name;
    // Filled before the open call, because libsndfile already calls back into it to parse the
    // header, and held on the heap so that its address stays the same.
    memory_ = std::make_unique<MemoryFile>(MemoryFile{bytes, static_cast<sf_count_t>(size)});
    static SF_VIRTUAL_IO io = {MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write,
                               MemoryFile::tell};
    SF_INFO info{};
    return opened(sf_open_virtual(&io, SFM_READ, &info, memory_.get()), info);
}

// What every way of opening shares once libsndfile has answered.
bool AudioReader::opened(SNDFILE* file, const SF_INFO& info)
{
    file_ = file;
    if (file_ == nullptr) {
        // There is no handle to ask after a failed open; a null one gives the error of the last
        // open.
        error_ = "cannot read " + path_ + " as audio: " + sf_strerror(nullptr);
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
    // A short count alone is the normal end: with 1000 frames left, asking for 4096 gives 1000 and
    // the next call 0.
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
    // SF_FALSE leaves the descriptor open after sf_close, as it belongs to the target.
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
    sf_write_sync(file_);
    const int result = sf_close(file_);
    // Cleared even when closing failed, since the handle is gone either way and the destructor
    // must not close it again.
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
    // Declared before the writer and so destroyed after it: on an early return the writer closes
    // while the target's descriptor is still there.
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
    // The first channel sets the length, so the others must hold at least as many samples.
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
