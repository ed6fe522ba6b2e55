// The automation file's text and the schedule that hands its points to the
// blocks of a render.
#include <gtest/gtest.h>

#include <sstream>

#include "host/formats/automation_file.h"
#include "host/session/automation_schedule.h"

using namespace qvhost;

namespace {
// Feeds the text through an in-memory stream, so the parser tests need no file. The name given
// here is what the parser puts in front of its messages, as in "auto.txt:3: ...".
AutomationText parse(const std::string& text)
{
    std::istringstream in(text);
    return parseAutomation(in, "auto.txt");
}

// (id, offset, normalized) of every point in the lists, in queue order.
std::vector<std::tuple<Steinberg_Vst_ParamID, std::int32_t, double>> flat(const ParameterChanges& changes)
{
    std::vector<std::tuple<Steinberg_Vst_ParamID, std::int32_t, double>> out;
    // Walks queue by queue and then point by point, so a comparison with the result checks the
    // grouping by parameter as well as the order inside a queue.
    for (const ParamValueQueue& q : changes.queues)
        for (auto [offset, value] : q.points) out.emplace_back(q.id, offset, value);
    return out;
}
}  // namespace

TEST(AutomationText, ReadsSamplesSecondsNamesAndComments)
{
    const AutomationText t = parse(
        "# a comment line\n"
        "\n"
        "  0\tRate 5   # trailing comment\n"
        "96000 amount 1.25\n"
        "1.5s 0x38F50098 -0\n"
        "0.25s Rate +2e0\n");
    ASSERT_EQ(t.error, "");
    ASSERT_EQ(t.lines.size(), 4u);
    EXPECT_EQ(t.lines[0].line, 3);
    EXPECT_FALSE(t.lines[0].inSeconds);
    EXPECT_EQ(t.lines[0].sample, 0);
    EXPECT_EQ(t.lines[0].parameter, "Rate");
    EXPECT_EQ(t.lines[0].plain, 5.0);
    EXPECT_EQ(t.lines[1].sample, 96000);
    EXPECT_EQ(t.lines[1].plain, 1.25);
    EXPECT_TRUE(t.lines[2].inSeconds);
    EXPECT_EQ(t.lines[2].seconds, 1.5);
    // The identifier stays the text that was written; parsing does not turn it into a number or
    // look the parameter up.
    EXPECT_EQ(t.lines[2].parameter, "0x38F50098");
    EXPECT_EQ(t.lines[3].seconds, 0.25);
    EXPECT_EQ(t.lines[3].plain, 2.0);
}

TEST(AutomationText, NamesTheLineOfEveryMistake)
{
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"0 Rate\n", "auto.txt:1: expected TIME PARAMETER VALUE"},
        {"0 Rate 5 6\n", "auto.txt:1: expected TIME PARAMETER VALUE"},
        {"\n\n-5 Rate 5\n", "auto.txt:3: \"-5\" is not a time"},
        {"1.5 Rate 5\n", "auto.txt:1: \"1.5\" is not a time: give a whole sample number or seconds such as 1.5s"},
        {"-1s Rate 5\n", "auto.txt:1: \"-1s\" is not a time"},
        {"s Rate 5\n", "auto.txt:1: \"s\" is not a time"},
        {"10ms Rate 5\n", "auto.txt:1: \"10ms\" is not a time"},
        {"0 Rate fast\n", "auto.txt:1: \"fast\" is not a number"},
        {"0 Rate nan\n", "auto.txt:1: \"nan\" is not a number"},
        {"0 Rate 1e999\n", "auto.txt:1: \"1e999\" is not a number"},
        {"0 Rate 5\n7 Amount 1,5\n", "auto.txt:2: \"1,5\" is not a number"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const AutomationText t = parse(row.text);
        // rfind from position 0 matches at the very start or not at all, so each row pins the
        // beginning of the message and a hint may follow it.
        EXPECT_EQ(t.error.rfind(row.error, 0), 0u) << t.error;
    }
}

TEST(AutomationSchedule, HandsEachBlockItsPointsAtOffsetsFromTheBlockStart)
{
    AutomationSchedule schedule;
    // Added out of order; two for one parameter at one sample: the later wins.
    schedule.add({700, 1, 0.7});
    // The fields are sample, parameter id and value: this is parameter 2 at sample 0.
    schedule.add({0, 2, 0.0});
    schedule.add({512, 1, 0.5});
    schedule.add({1023, 2, 0.9});
    schedule.add({700, 1, 0.75});
    schedule.add({700, 2, 0.2});
    schedule.add({5000, 1, 1.0});
    ParameterChanges changes;
    using Points = std::vector<std::tuple<Steinberg_Vst_ParamID, std::int32_t, double>>;

    schedule.fill(changes, 0, 512);
    // Sample 512 belongs to the next block: a block of 512 from 0 covers samples 0 to 511.
    EXPECT_EQ(flat(changes), (Points{{2, 0, 0.0}}));
    schedule.fill(changes, 512, 512);
    // Offsets are sample minus block start: 700 - 512 = 188, and 1023 - 512 = 511, the last frame
    // of the block. The 0.7 added first for parameter 1 is gone. The same ParameterChanges is
    // passed again, so the point of the first block must be gone too.
    EXPECT_EQ(flat(changes), (Points{{1, 0, 0.5}, {1, 188, 0.75}, {2, 188, 0.2}, {2, 511, 0.9}}));
    schedule.fill(changes, 1024, 0);  // an empty block takes nothing
    EXPECT_TRUE(changes.queues.empty());
    schedule.fill(changes, 1024, 3976);
    EXPECT_TRUE(changes.queues.empty()) << "sample 5000 lies just past this block";
    schedule.fill(changes, 5000, 1);
    EXPECT_EQ(flat(changes), (Points{{1, 0, 1.0}}));
    // The count includes a point that lies exactly on the given sample, so it drops to 0 one
    // sample later.
    EXPECT_EQ(schedule.countFrom(5000), 1u);
    EXPECT_EQ(schedule.countFrom(5001), 0u);
}
