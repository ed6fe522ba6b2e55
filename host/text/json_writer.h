// A small JSON writer for the commands' --json output: objects and arrays
// written in order, strings escaped, two-space indents, one value per line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qvhost {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    ~JsonWriter();  // closes whatever is still open and ends the line

    JsonWriter& beginObject(const char* key = nullptr);
    JsonWriter& endObject();
    JsonWriter& beginArray(const char* key = nullptr);
    JsonWriter& endArray();

    // Members of an object (`key` given) or elements of an array (`key` null).
    JsonWriter& value(const char* key, const std::string& text);
    JsonWriter& value(const char* key, const char* text);
    JsonWriter& value(const char* key, double number);  // NaN and infinities as null
    JsonWriter& value(const char* key, std::int64_t number);
    JsonWriter& value(const char* key, int number) { return value(key, static_cast<std::int64_t>(number)); }
    JsonWriter& value(const char* key, bool flag);
    JsonWriter& null(const char* key);

private:
    void prefix(const char* key);
    void close(char bracket);

    std::ostream& out_;
    std::vector<bool> hasItems_;  // one per open object or array
};

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

}  // namespace qvhost
