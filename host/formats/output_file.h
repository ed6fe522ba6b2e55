// An output written to a temporary file beside its final name, put on disk
// and renamed into place only when complete; dropped (unlinked) otherwise,
// so a failed or interrupted command never leaves a partial file, and a
// crash after the rename never leaves an empty or partial one. A symlink is
// followed and its target replaced, keeping that file's mode (and owner
// where the system lets us); a symlink that cannot be followed (a loop, a
// folder that may not be searched) is refused. A character device or a FIFO
// is written directly. A name of one of this process's descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) writes to that descriptor, never
// to the file behind it: the whole output, once complete, at the
// descriptor's own position (so `>>` appends).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvhost {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // Opens the output for `path`; `role` names it in messages ("output",
    // "--state-out"). Refuses a folder, a block device, a socket, a terminal
    // and a FIFO that nothing reads. False with error().
    bool create(const std::string& path, const std::string& role = "output");
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // True when the output is a device or FIFO, written without a temporary file.
    bool direct() const { return direct_; }
    // Writes all bytes at the current position; false with error().
    bool write(const void* data, std::size_t size);
    // Starts putting on disk what was written up to the current position
    // since the last call, without waiting for it (Linux; elsewhere, and for
    // a device or FIFO, nothing), so that the sync of finish() finds little.
    void startWriteback();
    // Syncs a file to disk and closes it, so that every write error has
    // shown; false with error().
    // A command writing several outputs finishes them all before committing any.
    bool finish();
    // Finishes the file if need be and puts it in place; false with error().
    bool commit();
    // Closes and removes the temporary file, if any.
    void discard();
    const std::string& error() const { return error_; }

private:
    friend bool commitTogether(const std::vector<OutputFile*>& outputs, std::string& error);
    // How a finished file took its final name, so that it can be taken back.
    enum class Placed { no, exchanged, created, movedAside };

    // The steps of create(): what the name leads to, then the file to write.
    enum class Leads { file, device, descriptor, refused };
    Leads resolve(int& descriptor, bool& fifo);
    bool openDirect(bool fifo);
    bool openDescriptor(int descriptor);
    bool openTemporary();
    void keepModeAndOwner();

    // The steps of commitTogether().
    bool putInPlace();
    bool moveAsideAndPlace();
    bool sendToDescriptor();
    void takeBack();
    void settle();
    std::string named() const { return role_ + " " + path_; }

    int fd_ = -1;
    int descriptor_ = -1;          // the descriptor the finished output is copied to, or -1
    long long writebackFrom_ = 0;  // first byte not yet handed to writeback
    bool direct_ = false;
    bool finished_ = false;
    std::string path_;
    std::string role_;
    std::string target_;  // what the temporary file becomes: `path` with symlinks followed
    std::string temp_;
    std::string aside_;  // the older file, moved aside where it cannot be exchanged
    Placed placed_ = Placed::no;
    int tempSlot_ = -1;  // where a signal finds temp_ to remove it
#if !defined(_WIN32)
    // The file being replaced, whose mode and owner the new one keeps.
    bool replacing_ = false;
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
#endif
    std::string error_;
};

// Finishes every output, then puts them in place all together or not at
// all: each file is exchanged with the one it replaces (or the older one is
// moved aside where the system cannot exchange), and when a later one cannot
// be put in place or copied to its descriptor, the earlier ones are put back.
// False with `error`; then every older output is as it was.
bool commitTogether(const std::vector<OutputFile*>& outputs, std::string& error);

// True when writing to `path` reaches what descriptor `fd` writes to: a name
// of that descriptor, or the same file.
bool reachesDescriptor(const std::string& path, int fd);

// Chunks of samples written on a thread of their own while the caller fills
// the next: two buffers take turns, one being written while the other is
// filled, so that writing (and its start of writeback) costs the caller no
// time unless it is the slower side.
class ChunkWriter {
public:
    // Writes `frames` frames of a buffer; false stops all further writing.
    using Write = std::function<bool(const float* data, std::int64_t frames)>;

    // Buffers of `floats` samples; `write` runs on the writer's thread, one
    // chunk after the other, in order.
    ChunkWriter(std::size_t floats, Write write);
    // Waits for the chunk handed over to be written.
    ~ChunkWriter();
    ChunkWriter(const ChunkWriter&) = delete;
    ChunkWriter& operator=(const ChunkWriter&) = delete;

    // The buffer to fill next: free at once, as at most one is in flight.
    float* buffer();
    // Hands the filled buffer over; false once a write has failed.
    bool submit(std::int64_t frames);
    // Waits until everything handed over is written; false if a write failed.
    bool finish();

private:
    void run();

    Write write_;
    std::vector<float> buffers_[2];
    std::int64_t frames_[2] = {0, 0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;     // buffer the caller fills next; only the caller changes it
    std::size_t writing_ = 0;  // buffer of the chunk in flight
    int pending_ = 0;          // 1 while a chunk is in flight
    bool failed_ = false;
    bool stop_ = false;
    std::thread thread_;  // last: starts once the rest is set up
};

// True when both names lead to the same existing file (links included).
bool sameFile(const std::string& a, const std::string& b);

// The whole content of a small file, read no further than `limit` bytes;
// false with a message naming the file: a folder, more than `limit` bytes
// (which `kind`, such as "a state file", never holds), or a read error.
bool readSmallFile(const std::string& path, std::size_t limit, const std::string& kind, std::string& content,
                   std::string& error);

}  // namespace qvhost
