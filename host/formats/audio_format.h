// The type of an output audio file: from --format or the file's extension
// (wav, flac, aiff, ogg, opus, mp3, caf, w64, rf64, au, and the other types
// libsndfile writes), with the sample format from --bits or the best the
// type holds (32-bit float, else 24-bit, else 16-bit, else its codec).
#pragma once

#include <string>

namespace qvhost {

struct AudioFormat {
    int code = 0;      // libsndfile's major type | subtype
    std::string name;  // "flac, 24-bit"
};

// False with error for a type or sample format libsndfile cannot write.
// `formatName` and `bits` may be empty; a path without an extension and no
// --format is written as WAV.
bool chooseAudioFormat(const std::string& path, const std::string& formatName, const std::string& bits,
                       AudioFormat& format, std::string& error);

}  // namespace qvhost
