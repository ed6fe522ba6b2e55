// The fuzzer's bytes taken apart into the choices of one run: small numbers
// from the front, the rest as content. Past the end every choice is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qvfuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    // A number in [0, count), count at most 256.
    unsigned pick(unsigned count) { return count == 0 ? 0 : byte() % count; }
    bool flag() { return (byte() & 1) != 0; }

    template <class T>
    T value()
    {
        unsigned char bytes[sizeof(T)] = {};
        for (unsigned char& b : bytes) b = byte();
        T v;
        std::memcpy(&v, bytes, sizeof v);
        return v;
    }

    // Up to `count` of the bytes left.
    std::vector<std::uint8_t> bytes(std::size_t count)
    {
        const std::size_t n = count < size_ - at_ ? count : size_ - at_;
        std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    std::vector<std::uint8_t> rest() { return bytes(size_ - at_); }
    bool empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace qvfuzz
