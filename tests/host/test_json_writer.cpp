// The JSON of --json: nesting, commas, escapes, and numbers that read back.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "host/text/json_writer.h"

TEST(JsonWriter, NestsEscapesAndWritesNumbersThatReadBack)
{
    std::ostringstream out;
    {
        // The inner scope ends the writer's life before the text is compared.
        qvhost::JsonWriter json(out);
        json.beginObject()
            .value("text", std::string("a \"b\" \\ c\n\t\x01 \xC3\xA9"))
            .value("tenth", 0.1)
            .value("nan", std::nan(""))
            .value("big", std::int64_t{1} << 40)
            .value("yes", true);
        json.beginArray("empty").endArray();
        // Array elements have no key, so the key is null.
        json.beginArray("list").value(nullptr, 1).beginObject().endObject().endArray();
        json.endObject();
    }
    EXPECT_EQ(out.str(),
              "{\n"
              "  \"text\": \"a \\\"b\\\" \\\\ c\\n\\t\\u0001 \xC3\xA9\",\n"
              "  \"tenth\": 0.1,\n"
              "  \"nan\": null,\n"
              "  \"big\": 1099511627776,\n"
              "  \"yes\": true,\n"
              "  \"empty\": [],\n"
              "  \"list\": [\n"
              "    1,\n"
              "    {}\n"
              "  ]\n"
              "}\n");
}
