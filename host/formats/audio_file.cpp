#include "host/formats/audio_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>

namespace qvhost {

namespace {
// The samples a WAV file holds with room for its header chunks; RIFF sizes are 32 bits.
constexpr std::uint64_t kWavDataLimit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 20);

// libsndfile's text without its "System error : " and closing full stop.
std::string reasonOf(const char* text)
{
    std::string reason = text != nullptr ? text : "unknown error";
    for (const char* prefix : {"System error : ", "Error : "})
        if (reason.rfind(prefix, 0) == 0) reason.erase(0, std::strlen(prefix));
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    return reason;
}

// libsndfile keeps the error of a failed open in one place for the whole
// process, which any other open overwrites: opens go one at a time, and a
// failed one's text is taken before the next begins.
std::mutex openLock;

template <class Open>
SNDFILE* openOne(Open open, std::string& failure)
{
    const std::lock_guard<std::mutex> hold(openLock);
    SNDFILE* file = open();
    if (file == nullptr) failure = reasonOf(sf_strerror(nullptr));
    return file;
}

// libsndfile's reason, in words a user can act on where it has none.
std::string openFailure(const std::string& path, const std::string& reason)
{
    if (reason.find("SF_INFO struct incomplete") != std::string::npos)
        return "cannot read " + path + " as audio: its header gives no sample rate or no channels";
    return "cannot read " + path + " as audio: " + reason;
}

// libsndfile notes "(should be N)" where a header's size is not what the file holds.
bool sizesDisagree(SNDFILE* file)
{
    std::string log(1 << 14, '\0');
    sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    return log.find("(should be ") != std::string::npos;
}
}  // namespace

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
        const sf_count_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? m.size : 0;
        // As in a file: anywhere from the start on, past the end included.
        if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
        m.position = base + offset;
        return m.position;
    }
    static sf_count_t read(void* to, sf_count_t count, void* user)
    {
        MemoryFile& m = of(user);
        const sf_count_t n = std::clamp<sf_count_t>(count, 0, std::max<sf_count_t>(0, m.size - m.position));
        if (n > 0) std::memcpy(to, m.bytes + m.position, static_cast<std::size_t>(n));
        m.position += n;
        return n;
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).position; }
};

AudioReader::AudioReader() = default;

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
    std::string failure;
    SNDFILE* file = openOne([&] { return sf_open(path.c_str(), SFM_READ, &info); }, failure);
    return opened(file, info, failure);
}

bool AudioReader::openMemory(const unsigned char* bytes, std::size_t size, const std::string& name)
{
    path_ = name;
    memory_ = std::make_unique<MemoryFile>(MemoryFile{bytes, static_cast<sf_count_t>(size)});
    static SF_VIRTUAL_IO io = {MemoryFile::length, MemoryFile::seek, MemoryFile::read, MemoryFile::write,
                               MemoryFile::tell};
    SF_INFO info{};
    std::string failure;
    SNDFILE* file = openOne([&] { return sf_open_virtual(&io, SFM_READ, &info, memory_.get()); }, failure);
    return opened(file, info, failure);
}

// What every way of opening shares once libsndfile has answered.
bool AudioReader::opened(SNDFILE* file, const SF_INFO& info, const std::string& failure)
{
    file_ = file;
    if (file_ == nullptr) {
        error_ = openFailure(path_, failure);
        return false;
    }
    // libsndfile turns a rate of 0, NaN or 10^12 Hz in a header into some integer: refuse all outside the range.
    if (info.samplerate < kLowestSampleRate || info.samplerate > kHighestSampleRate) {
        error_ = path_ + " has a sample rate of " + std::to_string(info.samplerate) + " Hz; qvhost reads " +
                 std::to_string(kLowestSampleRate) + " to " + std::to_string(kHighestSampleRate) + " Hz";
        return false;
    }
    headerMismatch_ = sizesDisagree(file_);
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
    return true;
}

std::int64_t AudioReader::read(float* interleaved, std::int64_t frames)
{
    const sf_count_t n = sf_readf_float(file_, interleaved, frames);
    if (n < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        error_ = "cannot read " + path_ + ": " + reasonOf(sf_strerror(file_));
        return -1;
    }
    return n;
}

AudioWriter::~AudioWriter()
{
    if (file_ != nullptr) sf_close(file_);
}

bool AudioWriter::open(OutputFile& target, int channels, int sampleRate, std::int64_t expectedFrames, int format)
{
    path_ = target.path();
    struct stat st {};
    if (fstat(target.fd(), &st) == 0 && S_ISFIFO(st.st_mode)) {
        error_ =
            "cannot write " + path_ + ": it is a FIFO, and a WAV file's header is completed at the end; give a file";
        return false;
    }
    if (format == 0) format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const int subtype = format & SF_FORMAT_SUBMASK;
    // Only WAV has the 4 GiB limit here; its bytes per sample set the size.
    const bool wav = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV;
    const std::uint64_t sampleBytes = subtype == SF_FORMAT_PCM_16   ? 2
                                      : subtype == SF_FORMAT_PCM_24 ? 3
                                      : subtype == SF_FORMAT_DOUBLE ? 8
                                      : subtype == SF_FORMAT_PCM_U8 ? 1
                                                                    : 4;
    bytesPerFrame_ = wav ? sampleBytes * static_cast<std::uint64_t>(channels > 0 ? channels : 0) : 0;
    written_ = 0;
    rf64_ = wav && expectedFrames > 0 && bytesPerFrame_ > 0 &&
            static_cast<std::uint64_t>(expectedFrames) > kWavDataLimit / bytesPerFrame_;
    if (rf64_) format = SF_FORMAT_RF64 | subtype;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    std::string failure;
    file_ = openOne([&] { return sf_open_fd(target.fd(), SFM_WRITE, &info, SF_FALSE); }, failure);
    if (file_ == nullptr) {
        error_ = "cannot write " + path_ + ": " + failure;
        return false;
    }
    // Samples beyond full scale clip rather than wrap around in integer files.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return true;
}

bool AudioWriter::write(const float* interleaved, std::int64_t frames)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(frames) * bytesPerFrame_;
    if (!rf64_ && written_ + bytes > kWavDataLimit) {
        error_ = "cannot write " + path_ + ": the input holds more than its header says, and the output would " +
                 "pass the 4 GiB that a WAV file holds";
        return false;
    }
    written_ += bytes;
    if (sf_writef_float(file_, interleaved, frames) != frames) {
        error_ = "cannot write " + path_ + ": " + reasonOf(sf_strerror(file_));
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
        error_ = "cannot write " + path_ + ": " + reasonOf(sf_error_number(result));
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
    const std::size_t frames = count ? channels[0].size() : 0;
    if (!writer.open(target, static_cast<int>(count), sampleRate, static_cast<std::int64_t>(frames))) {
        error = writer.error();
        return false;
    }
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
