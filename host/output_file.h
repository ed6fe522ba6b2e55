// An output written to a temporary file beside its final name and renamed
// into place only when complete; dropped (unlinked) otherwise, so a failed
// or interrupted command never leaves a partial file. A symlink is followed
// and its target replaced, keeping that file's mode (and owner where the
// system lets us); a character device or a FIFO is written directly.
#pragma once

#include <cstddef>
#include <string>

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
    // Closes the file, so that every write error has shown; false with error().
    // A command writing several outputs finishes them all before committing any.
    bool finish();
    // Finishes the file if need be and renames it to its final name; false with error().
    bool commit();
    // Closes and removes the temporary file, if any.
    void discard();
    const std::string& error() const { return error_; }

private:
    bool openDirect(bool fifo);
    std::string named() const { return role_ + " " + path_; }

    int fd_ = -1;
    bool direct_ = false;
    bool finished_ = false;
    std::string path_;
    std::string role_;
    std::string target_;  // what the temporary file becomes: `path` with symlinks followed
    std::string temp_;
    int tempSlot_ = -1;  // where a signal finds temp_ to remove it
    std::string error_;
};

// True when both names lead to the same existing file (links included).
bool sameFile(const std::string& a, const std::string& b);

// The whole content of a small file, read no further than `limit` bytes;
// false with a message naming the file: a folder, more than `limit` bytes
// (which `kind`, such as "a state file", never holds), or a read error.
bool readSmallFile(const std::string& path, std::size_t limit, const std::string& kind, std::string& content,
                   std::string& error);

}  // namespace qvhost
