// The reference for the command-line renders: the built bundle driven
// directly, one process call per block, with parameter points placed by
// hand into the queues of the blocks they belong to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct BlockPoint {
    std::size_t block;      // which process call
    std::string parameter;  // title
    std::int32_t offset;    // sample offset inside that block
    double plain;           // value in the parameter's unit
};

std::vector<float> renderDirectly(const std::vector<float>& input, double rate, std::int32_t block,
                                  const std::vector<BlockPoint>& points = {});

// Bit for bit, with the first differing sample named (a gtest failure).
void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual, const std::string& what);

// A test signal: a 440 Hz sine with a little noise, the same every time.
std::vector<float> testSignal(std::size_t samples, double rate, std::uint32_t seed = 1);

}  // namespace qvtest
