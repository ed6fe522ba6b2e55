// An output written to a temporary file beside its final name and renamed
// into place only when complete; dropped (unlinked) otherwise, so a failed
// or interrupted command never leaves a partial file.
#pragma once

#include <string>

namespace qvhost {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // Creates the temporary file in the folder of `path`; false with error().
    bool create(const std::string& path);
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Writes all bytes at the current position; false with error().
    bool write(const void* data, std::size_t size);
    // Closes the file and renames it to its final name; false with error().
    bool commit();
    // Closes and removes the temporary file, if any.
    void discard();
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string path_;
    std::string temp_;
    std::string error_;
};

// True when both names lead to the same existing file (links included).
bool sameFile(const std::string& a, const std::string& b);

// The whole content of a file; false with a message naming the file.
bool readWholeFile(const std::string& path, std::string& content, std::string& error);

}  // namespace qvhost
