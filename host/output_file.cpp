/*
 * Writes an output to a hidden temporary file beside its final name and renames it into place once
 * it is on disk, so the final name never shows half-written data. The order is create(), write()
 * as often as needed, then commit(); leaving out commit() drops the file. ChunkWriter lets the
 * caller fill one buffer while a thread writes the other, with a mutex and one condition variable
 * guarding the hand-over. Two helpers compare paths and read a file.
 */
#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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
    // A signal can interrupt the sync, so EINTR means another try and not a failure.
    while (::fsync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
#endif
}

#if !defined(_WIN32)
mode_t defaultFileMode()
{
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}
#endif
}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(const std::string& path)
{
    // Reusing the object drops an earlier output that was not committed.
    discard();
    path_ = path;
    const fs::path target(path);
    if (target.filename().empty()) {
        error_ = "output " + path + " names a folder, not a file";
        return false;
    }
    if (std::error_code ec; fs::is_directory(target, ec)) {
        error_ = "output " + path + " is a folder";
        return false;
    }
    // The same folder keeps the later rename within one file system. For "out/a.wav" the pattern
    // is "out/.a.wav.partial-XXXXXX".
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string hidden = ".";  // a hidden name beside the output
    hidden += target.filename().string();
    hidden += ".partial-XXXXXX";
    std::string pattern = (folder / hidden).string();
    // mkstemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkstemp(name.data());
    writebackFrom_ = 0;
    if (fd_ < 0) {
        error_ = "cannot write to folder " + folder.string() + ": " + why();
        return false;
    }
    // Set only once the file exists, so discard() never unlinks a name that was not created.
    temp_ = name.data();
#if !defined(_WIN32)
    fchmod(fd_, defaultFileMode());  // mkstemp makes it private; outputs get the usual mode
#endif                               // Windows has no such modes
    return true;
}

bool OutputFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    // One call may take fewer bytes than asked: if 4096 of 10000 go out, the next starts at byte
    // 4096 with 5904 left.
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = "cannot write " + path_ + ": " + why();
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
    if (fd_ < 0) return;
    // The current position is the end of the data written so far; a failed lseek gives -1 and
    // returns below.
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end <= writebackFrom_) return;
    // Only a start: a failure shows up in the sync of commit().
    ::sync_file_range(fd_, writebackFrom_, end - writebackFrom_, SYNC_FILE_RANGE_WRITE);
    writebackFrom_ = end;
#endif
}

// The sync comes before the rename, so the final name never leads to data still waiting to reach
// the disk.
bool OutputFile::commit()
{
    if (fd_ < 0) {
        error_ = "no output file open for " + path_;
        return false;
    }
    if (!syncToDisk(fd_)) {
        // The message is built before discard(), whose system calls may change errno.
        error_ = "cannot write " + path_ + " to disk: " + why();
        discard();
        return false;
    }
    const int closed = ::close(fd_);
    // Cleared even when close fails, so discard() does not close the same number twice.
    fd_ = -1;
    if (closed != 0) {
        error_ = "cannot write " + path_ + ": " + why();
        discard();
        return false;
    }
    // Replaces a file of that name on every platform (the C rename does not on Windows).
    std::error_code ec;
    fs::rename(temp_, path_, ec);
    if (ec) {
        error_ = "cannot create " + path_ + ": " + ec.message();
        discard();
        return false;
    }
    // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
    // unlink.
    temp_.clear();
    return true;
}

void OutputFile::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

ChunkWriter::ChunkWriter(std::size_t floats, Write write)
    : write_(std::move(write)), buffers_{std::vector<float>(floats), std::vector<float>(floats)}, thread_([this] { run(); })
{
}

// A chunk already submitted is still written, because run() tests pending_ before it leaves.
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

// Blocks while the previous chunk is being written. False means an earlier write failed and this
// chunk was not taken. With next_ at 0, buffer 0 goes to the thread and the caller fills buffer 1
// next.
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

// The lock is released during the write so the caller can go on filling the other buffer. Buffer b
// and its frame count stay untouched meanwhile, since submit() waits for pending_ to return to 0.
// After a failure the thread ends, and failed_ keeps later waits from blocking.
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
    // Resolves the part that exists and tidies the rest, so "/tmp/x/../a" and "/tmp/a" match
    // before the file is there.
    const fs::path pb = fs::weakly_canonical(b, ec);
    return !ec && pa == pb;
}

bool readWholeFile(const std::string& path, std::string& content, std::string& error)
{
    // Binary mode keeps line endings as they are on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path + ": " + why();
        return false;
    }
    std::ostringstream buffer;
    // An empty file sets the fail bit on buffer, not on in, so it counts as read, with empty
    // content.
    buffer << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + path;
        return false;
    }
    content = buffer.str();
    return true;
}

}  // namespace qvhost
