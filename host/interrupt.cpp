/*
 * A signal only sets a flag that interrupted() reads; nothing clears it, so one request lasts
 * until exit.
 */
#include "host/interrupt.h"

#include <csignal>

namespace qvhost {

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
}  // namespace

void catchInterrupts()
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
}

bool interrupted() { return stopRequested != 0; }

}  // namespace qvhost
