#include "host/formats/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <pthread.h>
#include <signal.h>
#endif
#if !defined(O_BINARY)
#define O_BINARY 0
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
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

// Where the symlink `path` leads, relative targets taken from its folder;
// false when `path` is no symlink.
bool followLink(const std::string& path, std::string& next)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t n = ::readlink(path.c_str(), link.data(), PATH_MAX);
    if (n <= 0) return false;
    const fs::path to(std::string(link.data(), static_cast<std::size_t>(n)));
    next = to.is_absolute() ? to.string() : (fs::path(path).parent_path() / to).string();
    return true;
}

bool isSymlink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The name a chain of symlinks ends in when its last target does not exist yet.
std::string danglingTarget(std::string path)
{
    std::string next;
    for (int hops = 0; hops < 40 && followLink(path, next); ++hops) path = next;
    return path;
}

std::string realPath(const char* path)
{
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) return {};
    std::string named = real;
    std::free(real);
    return named;
}

// The folders whose numbered entries are this process's own descriptors.
bool isDescriptorFolder(const std::string& folder)
{
    const std::string real = realPath(folder.c_str());
    if (real.empty()) return false;
    if (real == "/dev/fd") return true;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"})
        if (real == realPath(own)) return true;
    return false;
}

// The descriptor a name stands for (/dev/stdout, /dev/fd/N, /proc/self/fd/N,
// links on the way followed), or -1. The descriptor's own link is not
// followed: it leads to the file behind the descriptor, not to the descriptor.
int namedDescriptor(std::string path)
{
    std::string next;
    for (int hops = 0; hops < 40; ++hops, path = next) {
        const fs::path name(path);
        const std::string leaf = name.filename().string();
        if (!leaf.empty() && leaf.size() < 9 && leaf.find_first_not_of("0123456789") == std::string::npos &&
            isDescriptorFolder(name.has_parent_path() ? name.parent_path().string() : "."))
            return std::atoi(leaf.c_str());
        if (!followLink(path, next)) break;
    }
    return -1;
}

// A file with no name, for an output copied to a descriptor once complete.
int unnamedFile()
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
#if defined(O_TMPFILE)
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string pattern = folder + "/.qvhost-output-XXXXXX";
    const int named = mkstemp(pattern.data());
    if (named >= 0) ::unlink(pattern.c_str());
    return named;
}

std::size_t longestName(const fs::path& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// Stop requests wait while outputs change places, so that a signal never
// removes an older file that sits under a temporary name for a moment.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t all;
        sigfillset(&all);
        for (const int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, crash);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};
#else
std::size_t longestName(const fs::path&) { return 255; }
struct SignalsHeld {
    ~SignalsHeld() {}
};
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

// The name an older file is moved aside to: the temporary name, of the same
// length, with "partial" turned into "earlier".
std::string asideName(std::string temp)
{
    const std::size_t at = temp.rfind("partial");
    if (at != std::string::npos) temp.replace(at, 7, "earlier");
    return temp;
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
    descriptor_ = -1;
    if (fs::path(path).filename().empty()) {
        error_ = named() + " names a folder, not a file";
        return false;
    }
    int descriptor = -1;
    bool fifo = false;
    switch (resolve(descriptor, fifo)) {
        case Leads::refused:
            return false;
        case Leads::device:
            return openDirect(fifo);
        case Leads::descriptor:
            return openDescriptor(descriptor);
        case Leads::file:
            break;
    }
    if (!openTemporary()) return false;
    keepModeAndOwner();
    return true;
}

// What the output's name leads to; target_ becomes the file to replace or
// make, with symlinks followed.
OutputFile::Leads OutputFile::resolve([[maybe_unused]] int& descriptor, [[maybe_unused]] bool& fifo)
{
#if !defined(_WIN32)
    replacing_ = false;
    descriptor = namedDescriptor(path_);
    if (descriptor >= 0) return Leads::descriptor;
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        const int cause = errno;
        if (cause == ENOENT) {
            target_ = danglingTarget(path_);
            return Leads::file;
        }
        // A loop, or a folder on the way that may not be searched: the link
        // cannot be followed, and replacing it would destroy it.
        if (isSymlink(path_)) {
            error_ = named() + " is a symlink that cannot be followed: " + std::strerror(cause);
            return Leads::refused;
        }
        return Leads::file;  // the folder's own fault shows when the file is made
    }
    if (S_ISDIR(st.st_mode)) {
        error_ = named() + " is a folder";
        return Leads::refused;
    }
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        fifo = S_ISFIFO(st.st_mode);
        return Leads::device;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = named() + " is " + (S_ISBLK(st.st_mode) ? "a block device" : "a socket") +
                 "; give a file, a character device or a FIFO";
        return Leads::refused;
    }
    // Replace the file the name leads to, as it was.
    if (const std::string real = realPath(path_.c_str()); !real.empty()) target_ = real;
    replacing_ = true;
    mode_ = st.st_mode & 0777;
    owner_ = st.st_uid;
    group_ = st.st_gid;
#else
    if (std::error_code ec; fs::is_directory(path_, ec)) {
        error_ = named() + " is a folder";
        return Leads::refused;
    }
#endif
    return Leads::file;
}

// The hidden temporary file beside the target.
bool OutputFile::openTemporary()
{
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
    return true;
}

// mkstemp makes the file private: an output gets the usual mode, a replaced
// file its own, and its owner where we may give it away (only the owner or
// root may; ours stays otherwise).
void OutputFile::keepModeAndOwner()
{
#if !defined(_WIN32)
    fchmod(fd_, replacing_ ? static_cast<mode_t>(mode_) : defaultFileMode());
    if (replacing_ && fchown(fd_, static_cast<uid_t>(owner_), static_cast<gid_t>(group_)) != 0) {
    }
#endif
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

// A device behind the descriptor is written directly, through a copy of the
// descriptor; anything else (a file, a pipe) gets the output once complete.
bool OutputFile::openDescriptor([[maybe_unused]] int descriptor)
{
#if !defined(_WIN32)
    struct stat st {};
    if (::fstat(descriptor, &st) != 0) {
        error_ = named() + " names descriptor " + std::to_string(descriptor) + ", which is not open";
        return false;
    }
    if (S_ISCHR(st.st_mode) && ::isatty(descriptor)) {
        error_ = named() + " is a terminal; redirect it to a file instead";
        return false;
    }
    if (S_ISCHR(st.st_mode)) {
        fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
        direct_ = true;
    } else {
        fd_ = unnamedFile();
        descriptor_ = descriptor;
    }
    if (fd_ < 0) {
        error_ = "cannot open " + named() + ": " + why();
        return false;
    }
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
    // Kept open until it is copied to its descriptor.
    if (descriptor_ >= 0) {
        finished_ = true;
        return true;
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
    std::string error;
    return commitTogether({this}, error);
}

// Exchanged with the file it replaces where the system can, so that the
// older file stays whole under the temporary name until every output is in
// place; elsewhere the older file is moved aside.
bool OutputFile::putInPlace()
{
    if (temp_.empty()) return true;
#if defined(__linux__)
    for (int tries = 0; tries < 8; ++tries) {
        if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
            placed_ = Placed::exchanged;
            return true;
        }
        if (errno == ENOENT) {  // no older file
            if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
                placed_ = Placed::created;
                return true;
            }
            if (errno == EEXIST) continue;  // one appeared meanwhile: exchange with it
        }
        if (errno != EINVAL && errno != ENOSYS) {
            error_ = "cannot create " + named() + ": " + why();
            return false;
        }
        break;  // a file system that cannot exchange
    }
#endif
    return moveAsideAndPlace();
}

bool OutputFile::moveAsideAndPlace()
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target_, ec))) {
        aside_ = asideName(temp_);
        fs::rename(target_, aside_, ec);
        if (ec) {
            error_ = "cannot create " + named() + ": " + ec.message();
            aside_.clear();
            return false;
        }
    }
    // Replaces a file of that name on every platform (the C rename does not on Windows).
    fs::rename(temp_, target_, ec);
    if (ec) {
        error_ = "cannot create " + named() + ": " + ec.message();
        std::error_code back;
        if (!aside_.empty()) fs::rename(aside_, target_, back);
        aside_.clear();
        return false;
    }
    placed_ = aside_.empty() ? Placed::created : Placed::movedAside;
    return true;
}

// The whole output, from its unnamed file, at the descriptor's position.
bool OutputFile::sendToDescriptor()
{
    if (descriptor_ < 0) return true;
    if (::lseek(fd_, 0, SEEK_SET) != 0) {
        error_ = "cannot write " + named() + ": " + why();
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = "cannot write " + named() + ": " + why();
            return false;
        }
        if (n == 0) return true;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(descriptor_, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error_ = "cannot write " + named() + ": " + why();
                return false;
            }
            done += w;
        }
    }
}

// Undoes putInPlace(): the older file back under its name, the new one
// under the temporary name, which discard() removes.
void OutputFile::takeBack()
{
    std::error_code ec;
    switch (placed_) {
        case Placed::exchanged:
#if defined(__linux__)
            ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE);
#endif
            break;
        case Placed::created:
            fs::rename(target_, temp_, ec);
            break;
        case Placed::movedAside:
            fs::rename(target_, temp_, ec);
            fs::rename(aside_, target_, ec);
            break;
        case Placed::no:
            break;
    }
    placed_ = Placed::no;
    aside_.clear();
}

// Every output is in place: the older files go.
void OutputFile::settle()
{
    if (placed_ == Placed::exchanged) ::unlink(temp_.c_str());
    if (placed_ == Placed::movedAside) ::unlink(aside_.c_str());
    placed_ = Placed::no;
    aside_.clear();
    forgetTemporaryFile(tempSlot_);
    tempSlot_ = -1;
    temp_.clear();
    if (descriptor_ >= 0 && fd_ >= 0) ::close(fd_);
    if (descriptor_ >= 0) fd_ = -1;
    descriptor_ = -1;
}

void OutputFile::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    finished_ = false;
    descriptor_ = -1;
    if (!temp_.empty()) {
        forgetTemporaryFile(tempSlot_);
        tempSlot_ = -1;
        ::unlink(temp_.c_str());
    }
    temp_.clear();
}

bool commitTogether(const std::vector<OutputFile*>& outputs, std::string& error)
{
    for (OutputFile* output : outputs)
        if (!output->finish()) {
            error = output->error();
            return false;
        }
    const SignalsHeld held;
    // Files first: a descriptor's copy cannot be taken back once sent.
    OutputFile* failed = nullptr;
    for (std::size_t i = 0; i < outputs.size() && failed == nullptr; ++i)
        if (!outputs[i]->putInPlace()) failed = outputs[i];
    for (std::size_t i = 0; i < outputs.size() && failed == nullptr; ++i)
        if (!outputs[i]->sendToDescriptor()) failed = outputs[i];
    if (failed == nullptr) {
        for (OutputFile* output : outputs) output->settle();
        return true;
    }
    error = failed->error();
    if (outputs.size() > 1) error += "; every older output is kept";
    for (OutputFile* output : outputs) output->takeBack();
    for (OutputFile* output : outputs) output->discard();
    return false;
}

bool reachesDescriptor([[maybe_unused]] const std::string& path, [[maybe_unused]] int fd)
{
#if !defined(_WIN32)
    if (namedDescriptor(path) == fd) return true;
    struct stat file {
    }, stream{};
    return ::stat(path.c_str(), &file) == 0 && ::fstat(fd, &stream) == 0 && S_ISREG(file.st_mode) &&
           file.st_dev == stream.st_dev && file.st_ino == stream.st_ino;
#else
    return false;
#endif
}

ChunkWriter::ChunkWriter(std::size_t floats, Write write)
    : write_(std::move(write)), buffers_{std::vector<float>(floats), std::vector<float>(floats)}, thread_([this] {
          run();
      })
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
