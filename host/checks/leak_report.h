// Leaks of a check's run, where the build has a leak detector.
#pragma once

namespace qvhost {

// Under LeakSanitizer: reports on stderr every block allocated so far that
// nothing reaches any more, and says whether there was one. Elsewhere false.
// A forked check child ends with _exit, where no exit-time report runs.
bool reportLeaks();

}  // namespace qvhost
