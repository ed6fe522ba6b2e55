// qvhost render BUNDLE IN... --output-dir DIR: every input through an
// instance of its own, several at once, with one progress line and a summary;
// a file that fails is listed and the others go on.
#pragma once

#include <ostream>

#include "host/commands/commands.h"

namespace qvhost {

// Renders at once at most (each holds one output file open).
inline constexpr int kMaxRenderJobs = 32;

int runRenderBatch(const RenderOptions& options, std::ostream& out, std::ostream& err);

}  // namespace qvhost
