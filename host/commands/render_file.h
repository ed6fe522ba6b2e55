// One audio file through one fresh instance of the plug-in, as `qvhost
// render` does it: shared by the single render and the batch.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "host/commands/commands.h"
#include "host/session/module_loader.h"
#include "host/session/plugin_class.h"

namespace qvhost {

struct RenderSummary {
    std::string className;
    std::string format;  // "wav, 32-bit float"
    int sampleRate = 0;
    int fileChannels = 0;  // of the input
    int pluginInputs = 0;  // the plug-in's input channels
    int outputChannels = 0;
    std::int64_t inputFrames = 0;
    std::int64_t tailFrames = 0;  // written past the input's end
    std::int64_t frames = 0;      // written in all
    std::string inputNote;        // the input held less than its header said; empty when whole
};

// Checks of the options that do not depend on the files: an empty string or
// the reason.
std::string checkRenderOptions(const RenderOptions& o);

// Renders o.input into o.output with an instance of `pluginClass` of
// `module`; empty on success, else the reason, and nothing left behind.
// The options must have passed checkRenderOptions, which the caller reports
// as a usage error. `framesDone`, when given, counts the frames rendered so
// far (for a progress line); with `progressBar` a bar of its own is drawn on
// a terminal. Notes go to `err` unless o.quiet or o.json; the one on an input
// cut short is kept in the summary too.
std::string renderFile(const RenderOptions& o, const std::shared_ptr<LoadedModule>& module,
                       const PluginClass& pluginClass, RenderSummary& summary, std::ostream& err,
                       std::atomic<std::int64_t>* framesDone = nullptr, bool progressBar = true);

// The number of frames in an audio file, or -1 when it cannot be read.
std::int64_t audioFileFrames(const std::string& path);

}  // namespace qvhost
