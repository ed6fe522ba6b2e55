// Ctrl-C and termination during a long command: the command notices, stops
// and cleans up its partial output instead of dying half-way.
#pragma once

namespace qvhost {

// Catches SIGINT and SIGTERM from now on.
void catchInterrupts();
bool interrupted();

}  // namespace qvhost
