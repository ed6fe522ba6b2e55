// Raw little-endian float32 files, as the golden data keeps its audio.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qvtest {

// Every whole sample of the file; empty when it cannot be read.
inline std::vector<float> readFloats(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t bits = 0;
        for (std::size_t b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(bytes[4 * i + b]) << (8 * b);
        samples[i] = std::bit_cast<float>(bits);
    }
    return samples;
}

inline bool writeFloats(const std::string& path, const std::vector<float>& samples)
{
    std::vector<char> bytes(samples.size() * 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(samples[i]);
        for (std::size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<char>(bits >> (8 * b));
    }
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file.flush());
}

// Samples whose bits differ; a difference in length counts every sample of
// the longer one.
inline std::size_t countDiffering(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::uint32_t>(a[i]) != std::bit_cast<std::uint32_t>(b[i])) ++count;
    return count;
}

}  // namespace qvtest
