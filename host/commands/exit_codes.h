// The exit codes of every qvhost command, and what each one means.
#pragma once

namespace qvhost {

// The command did what it was asked.
inline constexpr int kExitSuccess = 0;
// It could not: a file, the plug-in, or a value the plug-in refuses.
inline constexpr int kExitFailure = 1;
// The command line itself is wrong: an unknown option, a missing argument,
// or a value of the wrong form or outside its fixed range.
inline constexpr int kExitUsage = 2;

}  // namespace qvhost
