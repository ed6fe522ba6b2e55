/*
 * Prepares arbitrary text for messages. printable makes control characters visible as escapes,
 * while shortened and quotedValue limit the length through cutAt and append the full byte count.
 * The steps are independent, so a caller wanting both has to combine them.
 */
#include "host/text/message_text.h"

namespace qvhost {

namespace {
void appendEscaped(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

// The first `limit` bytes or fewer, ending at a character boundary.
std::string_view cutAt(std::string_view text, std::size_t limit)
{
    // Reads text[cut], so limit must be below the size; both callers check that. Stepping back
    // over continuation bytes keeps characters whole: "aé" cut at 2 gives "a".
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}
}  // namespace

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscaped(out, byte);
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: terminals take some of them as commands.
            appendEscaped(out, byte);
            // The increment consumes the second byte, so C2 85 becomes \xC2\x85 once.
            appendEscaped(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

std::string shortened(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) return std::string(text);
    // The limit applies to the kept text, not the suffix: "abcdefgh" at 5 gives abcde... (8
    // bytes).
    return std::string(cutAt(text, limit)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string quotedValue(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) return "\"" + std::string(text) + "\"";
    // The closing quote precedes the dots, which keeps the marker apart from the value.
    return "\"" + std::string(cutAt(text, limit)) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace qvhost
