#include "host/formats/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif
#if !defined(O_BINARY)
#define O_BINARY 0
#endif

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/session/interrupt.h"

namespace qvhost {

namespace fs = std::filesystem;

namespace {
std::string why() { return std::strerror(errno); }

// The file's data on disk; false with errno.
bool syncToDisk(int fd)
{
#if defined(_WIN32)
    return _commit(fd) == 0;
#else
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
#endif
}

// What the hidden temporary name adds to the output's name.
constexpr char kTempSuffix[] = ".partial-XXXXXX";
constexpr std::size_t kTempExtra = 1 + sizeof kTempSuffix - 1;  // the leading dot and the suffix

#if !defined(_WIN32)
mode_t defaultFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The name a chain of symlinks ends in when its last target does not exist yet.
std::string danglingTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        std::vector<char> link(PATH_MAX + 1);
        const ssize_t n = ::readlink(path.c_str(), link.data(), PATH_MAX);
        if (n <= 0) break;
        const fs::path next(std::string(link.data(), static_cast<std::size_t>(n)));
        path = next.is_absolute() ? next.string() : (fs::path(path).parent_path() / next).string();
    }
    return path;
}

std::size_t longestName(const fs::path& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}
#else
std::size_t longestName(const fs::path&) { return 255; }
#endif

// The hidden name beside the output, cut (at a character boundary) so that
// it fits wherever the output's own name fits.
std::string hiddenName(const std::string& name, std::size_t longest)
{
    std::string base = name;
    if (longest > kTempExtra && base.size() > longest - kTempExtra) {
        std::size_t cut = longest - kTempExtra;
        while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
        base.resize(cut);
    }
    return "." + base + kTempSuffix;
}
}  // namespace

bool OutputFile::create(const std::string& path, const std::string& role)
{
    discard();
    path_ = path;
    role_ = role;
    target_ = path;
    direct_ = false;
    finished_ = false;
    if (fs::path(path).filename().empty()) {
        error_ = named() + " names a folder, not a file";
        return false;
    }
#if !defined(_WIN32)
    mode_t mode = defaultFileMode();
    bool keepOwner = false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error_ = named() + " is a folder";
            return false;
        }
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return openDirect(S_ISFIFO(st.st_mode));
        if (!S_ISREG(st.st_mode)) {
            error_ = named() + " is " + (S_ISBLK(st.st_mode) ? "a block device" : "a socket") +
                     "; give a file, a character device or a FIFO";
            return false;
        }
        // Replace the file the name leads to, as it was.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
        mode = st.st_mode & 0777;
        keepOwner = true;
    } else if (errno == ENOENT) {
        target_ = danglingTarget(path);
    }
#else
    if (std::error_code ec; fs::is_directory(path, ec)) {
        error_ = named() + " is a folder";
        return false;
    }
#endif
    const fs::path target(target_);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string pattern = (folder / hiddenName(target.filename().string(), longestName(folder))).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkstemp(name.data());
    writebackFrom_ = 0;
    if (fd_ < 0) {
        error_ = "cannot write to folder " + folder.string() + " for " + named() + ": " + why();
        return false;
    }
    temp_ = name.data();
    tempSlot_ = rememberTemporaryFile(temp_.c_str());
#if !defined(_WIN32)
    fchmod(fd_, mode);  // mkstemp makes it private; outputs get the usual mode, a replaced file its own
    if (keepOwner && fchown(fd_, st.st_uid, st.st_gid) != 0) {
        // Only the owner or root may give a file away: keep ours then.
    }
#endif
    return true;
}

bool OutputFile::openDirect([[maybe_unused]] bool fifo)
{
#if !defined(_WIN32)
    // Without a reader a FIFO would block the open; say so instead.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = fifo && errno == ENXIO ? named() + " is a FIFO that no process reads"
                                        : "cannot open " + named() + ": " + why();
        return false;
    }
    if (::isatty(fd_)) {
        error_ = named() + " is a terminal; redirect it to a file instead";
        discard();
        return false;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    direct_ = true;
    return true;
#else
    return false;
#endif
}

bool OutputFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "cannot write " + named() + ": " + why();
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void OutputFile::startWriteback()
{
#if defined(__linux__)
    if (fd_ < 0 || direct_) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end <= writebackFrom_) return;
    // Only a start: a failure shows up in the sync of finish().
    ::sync_file_range(fd_, writebackFrom_, end - writebackFrom_, SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = end;
#endif
}

bool OutputFile::finish()
{
    if (finished_) return true;
    if (fd_ < 0) {
        error_ = "no file open for " + named();
        return false;
    }
    // On disk before the rename; a device or FIFO has nothing to sync.
    if (!direct_ && !syncToDisk(fd_)) {
        error_ = "cannot write " + named() + " to disk: " + why();
        discard();
        return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        error_ = "cannot write " + named() + ": " + why();
        discard();
        return false;
    }
    finished_ = true;
    return true;
}

bool OutputFile::commit()
{
    if (!finish()) return false;
    if (direct_) return true;
    // Replaces a file of that name on every platform (the C rename does not on Windows).
    std::error_code ec;
    fs::rename(temp_, target_, ec);
    if (ec) {
        error_ = "cannot create " + named() + ": " + ec.message();
        discard();
        return false;
    }
    forgetTemporaryFile(tempSlot_);
    tempSlot_ = -1;
    temp_.clear();
    return true;
}

void OutputFile::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    finished_ = false;
    if (!temp_.empty()) {
        forgetTemporaryFile(tempSlot_);
        tempSlot_ = -1;
        ::unlink(temp_.c_str());
    }
    temp_.clear();
}

ChunkWriter::ChunkWriter(std::size_t floats, Write write)
    : write_(std::move(write)), buffers_{std::vector<float>(floats), std::vector<float>(floats)}, thread_([this] { run(); })
{
}

ChunkWriter::~ChunkWriter()
{
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

// Never the one in flight: submit() turns to the other buffer as it hands one over.
float* ChunkWriter::buffer() { return buffers_[next_].data(); }

bool ChunkWriter::submit(std::int64_t frames)
{
    {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [&] { return pending_ == 0 || failed_; });  // one chunk in flight at most
        if (failed_) return false;
        frames_[next_] = frames;
        writing_ = next_;
        pending_ = 1;
        next_ ^= 1;
    }
    changed_.notify_all();
    return true;
}

bool ChunkWriter::finish()
{
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return pending_ == 0 || failed_; });
    return !failed_;
}

void ChunkWriter::run()
{
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
        changed_.wait(hold, [&] { return stop_ || pending_ != 0; });
        if (pending_ == 0) return;  // stopped with nothing left to write
        const std::size_t b = writing_;
        hold.unlock();
        const bool ok = write_(buffers_[b].data(), frames_[b]);
        hold.lock();
        pending_ = 0;
        if (!ok) failed_ = true;
        changed_.notify_all();
        if (failed_ || stop_) return;
    }
}

bool sameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    // Not both existing: compare where they would lie.
    const fs::path pa = fs::weakly_canonical(a, ec);
    if (ec) return false;
    const fs::path pb = fs::weakly_canonical(b, ec);
    return !ec && pa == pb;
}

bool readSmallFile(const std::string& path, std::size_t limit, const std::string& kind, std::string& content,
                   std::string& error)
{
    if (std::error_code ec; fs::is_directory(path, ec)) {
        error = path + " is a folder, not a file";
        return false;
    }
    // Binary: Windows would otherwise turn CR LF into LF and stop at 0x1A.
    const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY);
    if (fd < 0) {
        error = "cannot open " + path + ": " + why();
        return false;
    }
    // One byte past the limit tells a file that is too large.
    std::vector<char> buffer(limit + 1);
    std::size_t size = 0;
    while (size < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + size, buffer.size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + why();
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (size > limit) {
        error = path + " holds more than " + std::to_string(limit) + " bytes; " + kind + " is far smaller";
        return false;
    }
    content.assign(buffer.data(), size);
    return true;
}

}  // namespace qvhost
