/*
 * Turns an output path and the optional --format and --bits texts into one libsndfile format code
 * with a readable label. The type name is settled first, then the subtype, and the pair is tried
 * on libsndfile before it is handed out, so the answer depends on what the library at hand can
 * write. A failure leaves the caller's format untouched.
 */
#include "host/formats/audio_format.h"

#include <sndfile.h>

#include <filesystem>

#include "host/text/ascii_case.h"
#include "host/text/message_text.h"

namespace qvhost {

namespace {

struct Named {
    const char* name;
    int major;
    int codec;  // the subtype of a type with one codec, else 0
};

// Our names for the common types; the rest come from libsndfile's own list.
constexpr Named kNamed[] = {
    {"wav", SF_FORMAT_WAV, 0},
    {"wave", SF_FORMAT_WAV, 0},
    {"aiff", SF_FORMAT_AIFF, 0},
    {"aif", SF_FORMAT_AIFF, 0},
    {"aifc", SF_FORMAT_AIFF, 0},
    {"flac", SF_FORMAT_FLAC, 0},
    {"caf", SF_FORMAT_CAF, 0},
    {"w64", SF_FORMAT_W64, 0},
    {"rf64", SF_FORMAT_RF64, 0},
    {"au", SF_FORMAT_AU, 0},
    {"snd", SF_FORMAT_AU, 0},
    {"ogg", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"oga", SF_FORMAT_OGG, SF_FORMAT_VORBIS},
    {"opus", SF_FORMAT_OGG, SF_FORMAT_OPUS},
    {"mp3", SF_FORMAT_MPEG, SF_FORMAT_MPEG_LAYER_III},
};

bool writable(int code)
{
    // sf_format_check refuses zero channels, so the probe fills in one channel and an ordinary
    // rate; only the code is in question.
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = 48000;
    info.format = code;
    return sf_format_check(&info) == SF_TRUE;
}

// The type for a name or extension; 0 when there is none.
Named findType(const std::string& name)
{
    // The table must be asked before libsndfile's list: it adds spellings such as wave and ties
    // ogg to Vorbis, while a type from the list has codec 0.
    for (const Named& n : kNamed)
        if (name == n.name) return n;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // On the way in, format is an index into the list; the call replaces it with the type's
        // code.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || info.extension == nullptr) continue;
        if (name == info.extension && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW) return {"", info.format, 0};
    }
    return {"", 0, 0};
}

std::string knownNames()
{
    std::vector<std::string> names;
    // Types with a fixed codec are probed with it, the others with 16-bit PCM, so the message
    // offers only names that can be written.
    for (const Named& n : kNamed)
        if (writable(n.major | (n.codec ? n.codec : SF_FORMAT_PCM_16))) names.emplace_back(n.name);
    return joined(names);
}

int subtypeOf(const std::string& bits, int major)
{
    // WAV stores 8-bit samples unsigned and refuses the signed code, so wav gets PCM_U8 while flac
    // gets PCM_S8. The other widths are left for the caller to check.
    if (bits == "8") return writable(major | SF_FORMAT_PCM_S8) ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_U8;
    if (bits == "16") return SF_FORMAT_PCM_16;
    if (bits == "24") return SF_FORMAT_PCM_24;
    if (bits == "32") return SF_FORMAT_PCM_32;
    if (bits == "float") return SF_FORMAT_FLOAT;
    if (bits == "double") return SF_FORMAT_DOUBLE;
    return 0;
}

const char* subtypeName(int subtype)
{
    switch (subtype) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
            return "8-bit";
        case SF_FORMAT_PCM_16:
            return "16-bit";
        case SF_FORMAT_PCM_24:
            return "24-bit";
        case SF_FORMAT_PCM_32:
            return "32-bit";
        case SF_FORMAT_FLOAT:
            return "32-bit float";
        case SF_FORMAT_DOUBLE:
            return "64-bit float";
        case SF_FORMAT_VORBIS:
            return "Vorbis";
        case SF_FORMAT_OPUS:
            return "Opus";
        case SF_FORMAT_MPEG_LAYER_III:
            return "MPEG layer III";
        default:
            return "codec";
    }
}

}  // namespace

bool chooseAudioFormat(const std::string& path, const std::string& formatName, const std::string& bits,
                       AudioFormat& format, std::string& error)
{
    std::string name = lowered(formatName);
    if (name.empty()) {
        // extension() takes the last dot and keeps it: take.1.flac gives .flac, then flac. A file
        // named just .wav has no extension and falls to the WAV default.
        const std::string extension = std::filesystem::path(path).extension().string();
        name = extension.empty() ? "wav" : lowered(extension.substr(1));
    }
    const Named type = findType(name);
    if (type.major == 0) {
        error = (formatName.empty() ? "cannot tell the audio type of " + path + " from its extension ." + name
                                    : "--format " + formatName + " is no audio type known here") +
                "; choose one of " + knownNames() + " (or --format)";
        return false;
    }
    int subtype = 0;
    if (!bits.empty()) {
        subtype = subtypeOf(bits, type.major);
        if (subtype == 0) {
            error = "--bits " + bits + ": expected 8, 16, 24, 32, float or double";
            return false;
        }
        if (type.codec != 0) {
            error = "--bits does not apply to " + name + " files, which are encoded with " + subtypeName(type.codec);
            return false;
        }
    } else if (type.codec != 0) {
        subtype = type.codec;
    } else {
        // Best first, and the first hit ends the search: flac refuses float and takes 24-bit. If
        // none fits, subtype stays 0 and the check below fails.
        for (int candidate : {SF_FORMAT_FLOAT, SF_FORMAT_PCM_24, SF_FORMAT_PCM_16, SF_FORMAT_PCM_S8, SF_FORMAT_PCM_U8})
            if (writable(type.major | candidate)) {
                subtype = candidate;
                break;
            }
    }
    // Also catches pairs not probed so far, such as --bits float with flac, or ogg where
    // libsndfile lacks Vorbis.
    if (subtype == 0 || !writable(type.major | subtype)) {
        error = "libsndfile cannot write " + name + " files" +
                (bits.empty() ? std::string() : std::string(" with ") + subtypeName(subtype) + " samples");
        return false;
    }
    format.code = type.major | subtype;
    format.name = name + ", " + subtypeName(subtype);
    return true;
}

}  // namespace qvhost
