// The automation file of `qvhost render --automation FILE`: one point per
// line, "TIME PARAMETER VALUE", separated by blanks or tabs.
//   TIME       a whole sample number ("96000"), or seconds with the suffix s
//              ("2s", "0.25s"), counted from the start of the input
//   PARAMETER  the parameter's title or short title, letter case ignored
//              ("Rate", "amount"), or its id ("0x6840F1E0", "1749086688")
//   VALUE      the plain value in the parameter's unit ("5" for 5 Hz)
// "#" starts a comment; blank lines are skipped. Points need not be in
// order. Seconds are rounded to the nearest sample. A point goes into the
// process call whose block holds its sample, at the offset of that sample
// in the block; of two points for one parameter at the same sample, the
// later line wins.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "abi/vst3_abi.h"
#include "host/session/automation_schedule.h"
#include "host/session/parameter_list.h"

namespace qvhost {

struct AutomationLine {
    int line = 0;
    bool inSeconds = false;
    double seconds = 0;
    std::int64_t sample = 0;
    std::string parameter;
    double plain = 0;
};

struct AutomationText {
    std::vector<AutomationLine> lines;
    std::string error;  // "FILE:LINE: what is wrong"; empty when read
};

AutomationText parseAutomation(std::istream& in, const std::string& source);
AutomationText readAutomationFile(const std::string& path);

// Adds the lines to `schedule` as normalized points at their samples; the
// error names the line of an unknown parameter or a value out of range.
std::string scheduleAutomation(const AutomationText& text, const std::string& source,
                               const std::vector<ParameterDescription>& parameters,
                               Steinberg_Vst_IEditController* controller, double sampleRate,
                               AutomationSchedule& schedule);

}  // namespace qvhost
