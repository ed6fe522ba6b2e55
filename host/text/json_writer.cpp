/*
 * Streams JSON text as the calls arrive, without building a document in memory. hasItems_ is the
 * shared state: its size is the nesting depth, which sets the indent, and its last flag tells
 * whether the innermost container needs a comma. Values and opening brackets go through prefix,
 * closing ones through close. The destructor still writes, so the stream must outlive the writer.
 */
#include "host/text/json_writer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qvhost {

std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (char ch : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass the
        // control-character test.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += ch;  // UTF-8 passes through
                }
        }
    }
    return out + "\"";
}

JsonWriter::~JsonWriter()
{
    while (!hasItems_.empty()) close('}');
    out_ << "\n";
}

// Ends the previous line and starts the item's own: a second member at depth 1 gets a comma, a
// newline and two spaces. At the top level there is nothing to separate.
void JsonWriter::prefix(const char* key)
{
    if (!hasItems_.empty()) {
        out_ << (hasItems_.back() ? ",\n" : "\n") << std::string(2 * hasItems_.size(), ' ');
        hasItems_.back() = true;
    }
    if (key != nullptr) out_ << jsonString(key) << ": ";
}

void JsonWriter::close(char bracket)
{
    // Needs an open container, since back() on an empty vector is undefined.
    const bool had = hasItems_.back();
    hasItems_.pop_back();
    // The indent is taken after the pop, so the bracket lines up with the line that opened it; an
    // empty container stays "{}" or "[]".
    if (had) out_ << "\n" << std::string(2 * hasItems_.size(), ' ');
    out_ << bracket;
}

JsonWriter& JsonWriter::beginObject(const char* key)
{
    // Runs before the push, so the new object counts as an item of its parent.
    prefix(key);
    out_ << "{";
    hasItems_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray(const char* key)
{
    prefix(key);
    out_ << "[";
    hasItems_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    close(']');
    return *this;
}

JsonWriter& JsonWriter::value(const char* key, const std::string& text)
{
    prefix(key);
    out_ << jsonString(text);
    return *this;
}

// Without this overload a string literal would convert to bool rather than to std::string.
JsonWriter& JsonWriter::value(const char* key, const char* text) { return value(key, std::string(text)); }

JsonWriter& JsonWriter::value(const char* key, double number)
{
    if (!std::isfinite(number)) return null(key);
    prefix(key);
    // The shortest of 15 to 17 digits that reads back as the same double.
    char text[32];
    // 0.1 is done at 15 digits, while 0.1 + 0.2 needs 17 and prints 0.30000000000000004.
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, number);
        if (std::strtod(text, nullptr) == number) break;
    }
    out_ << text;
    return *this;
}

JsonWriter& JsonWriter::value(const char* key, std::int64_t number)
{
    prefix(key);
    out_ << number;
    return *this;
}

JsonWriter& JsonWriter::value(const char* key, bool flag)
{
    prefix(key);
    out_ << (flag ? "true" : "false");
    return *this;
}

JsonWriter& JsonWriter::null(const char* key)
{
    prefix(key);
    out_ << "null";
    return *this;
}

}  // namespace qvhost
