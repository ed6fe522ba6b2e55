// Ctrl-C, a closed terminal and every other signal that would end qvhost
// during a long command: the command notices, stops and cleans up its
// partial output instead of dying half-way. Signals that cannot be survived
// (a crash) and a second stop request remove the partial files at once and
// end the process as the signal would have; so does a command still stuck
// a few seconds after the first request (inside a library call that loops).
#pragma once

#include <string>

namespace qvhost {

// Catches every catchable signal whose default is to end the process, from
// now on. Safe to call more than once. A crash inside a plug-in call (see
// plugin_call.h) is reported as "qvhost COMMAND: error: the plug-in crashed
// in process (...)" and ends the process with exit code 1.
void catchInterrupts(const char* command = "");
bool interrupted();
// The signal that asked to stop, 0 while none has, and its number and name
// for a message: "signal 1 (Hangup)".
int interruptSignal();
std::string interruptName();

// Temporary files for a signal to remove: `path` must stay valid until it is
// forgotten. Returns a slot, or -1 when all are taken.
int rememberTemporaryFile(const char* path);
void forgetTemporaryFile(int slot);

}  // namespace qvhost
