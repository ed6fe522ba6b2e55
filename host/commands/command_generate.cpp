// qvhost generate: a short test tune as a 32-bit float WAV, free to use.
#include "host/formats/audio_file.h"
#include "host/formats/output_file.h"
#include "host/commands/commands.h"
#include "host/commands/command_support.h"
#include "host/signals/test_signals.h"

namespace qvhost {

int runGenerate(const GenerateOptions& o, std::ostream& out, std::ostream& err)
{
    if (!(o.seconds > 0 && o.seconds <= 600))
        return reportUsageError(err, "generate", "--seconds must lie in (0, 600]");
    if (o.rate < 8000 || o.rate > 384000)
        return reportUsageError(err, "generate", "--rate must lie between 8000 and 384000");
    std::ostream& told = reachesDescriptor(o.output, 1) ? err : out;  // never into the audio's stream
    std::string error;
    if (!writeAudioFile(o.output, {demoTune(o.rate, o.seconds)}, o.rate, error))
        return reportError(err, "generate", error);
    told << "test signal written to " << o.output << "\n";
    return 0;
}

}  // namespace qvhost
