// The automation file reader over the fuzzer's bytes, and the schedule it
// fills: every point the reader accepts lands in the block that holds its
// sample, at an offset inside the block, with a normalized value in range.
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "host/formats/automation_file.h"
#include "host/session/automation_schedule.h"
#include "host/session/parameter_changes.h"
#include "host/session/parameter_list.h"
#include "tests/fuzz/fuzz_plugin.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Steinberg_Vst_IEditController* const ec = sharedController();
    static const std::vector<qvhost::ParameterDescription> parameters = qvhost::describeParameters(ec);

    std::istringstream file(std::string(reinterpret_cast<const char*>(data), size));
    const qvhost::AutomationText text = qvhost::parseAutomation(file, "fuzz.txt");
    if (!text.error.empty()) {
        QV_FUZZ_CHECK(text.error.rfind("fuzz.txt", 0) == 0);
        return 0;
    }
    qvhost::AutomationSchedule schedule;
    const std::string error = qvhost::scheduleAutomation(text, "fuzz.txt", parameters, ec, 48000.0, schedule);
    if (!error.empty()) return 0;

    constexpr std::int32_t kBlock = 512;
    qvhost::ParameterChanges changes;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.lines.size() && i < 16; ++i) {
        const qvhost::AutomationLine& line = text.lines[i];
        const std::int64_t sample =
            line.inSeconds ? static_cast<std::int64_t>(std::round(line.seconds * 48000.0)) : line.sample;
        if (sample > (std::int64_t{1} << 40)) continue;  // past any input a render could read
        const std::int64_t start = sample - sample % kBlock;
        schedule.fill(changes, start, kBlock);
        for (const qvhost::ParamValueQueue& queue : changes.queues) {
            QV_FUZZ_CHECK(queue.id == kRateId || queue.id == kAmountId);
            for (const auto& [offset, normalized] : queue.points) {
                QV_FUZZ_CHECK(offset >= 0 && offset < kBlock);
                QV_FUZZ_CHECK(normalized >= 0.0 && normalized <= 1.0);
            }
            seen += queue.points.size();
        }
        QV_FUZZ_CHECK(seen > 0);
    }
    return 0;
}
