// Test audio files written and read with libsndfile directly, not through
// the host's own file code.
#pragma once

#include <sndfile.h>

#include <string>
#include <vector>

namespace qvtest {

using Channels = std::vector<std::vector<float>>;

// A file of libsndfile's `format` (major format and subtype).
bool writeAudio(const std::string& path, const Channels& channels, int rate,
                int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT);
// A WAV file; `subtype` is a libsndfile subtype, float by default.
bool writeWav(const std::string& path, const Channels& channels, int rate, int subtype = 0);

struct WavContent {
    bool ok = false;
    int rate = 0;
    int format = 0;  // libsndfile's major format and subtype
    Channels channels;
};
WavContent readWav(const std::string& path);

}  // namespace qvtest
