/*
 * Turns result codes, 16-byte identifiers and raw bytes into strings for messages, without
 * changing what it is given or keeping state between calls.
 */
#include "host/text/result_text.h"

namespace qvhost {

std::string resultText(Steinberg_tresult result)
{
    struct Name {
        Steinberg_tresult value;
        const char* name;
    };
    static constexpr Name names[] = {
        {Steinberg_kResultOk, "kResultOk"},
        {Steinberg_kResultFalse, "kResultFalse"},
        {Steinberg_kInvalidArgument, "kInvalidArgument"},
        {Steinberg_kNotImplemented, "kNotImplemented"},
        {Steinberg_kInternalError, "kInternalError"},
        {Steinberg_kNotInitialized, "kNotInitialized"},
        {Steinberg_kOutOfMemory, "kOutOfMemory"},
        {Steinberg_kNoInterface, "kNoInterface"},
    };
    // A code outside the table still gives its number, so no result is lost from a message.
    for (const Name& n : names)
        if (n.value == result) return std::string(n.name) + " (" + std::to_string(result) + ")";
    return "result " + std::to_string(result);
}

std::string tuidText(const char* bytes, QvTuidOrder order)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // The index table picks the source byte for each printed position. The cast keeps a byte
        // above 7F from turning negative where char is signed, as b >> 4 indexes the digits.
        const auto b = static_cast<unsigned char>(bytes[order == QvTuidOrder::com ? kQvTuidComIndex[i] : i]);
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string hexBytes(std::span<const unsigned char> bytes, std::size_t limit)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        if (i > 0) out += ' ';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    // A limit of 0 with bytes present leaves just this mark.
    if (bytes.size() > limit) out += " ...";
    return out;
}

}  // namespace qvhost
