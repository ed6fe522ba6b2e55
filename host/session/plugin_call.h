// The plug-in call a thread is inside, by name, so that a call that never
// returns can be ended by a watchdog and a crash inside the plug-in can be
// reported as the plug-in's, naming the call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qvhost {

// A call that has not returned by then is taken to hang.
inline constexpr int kCallTimeoutSeconds = 120;

struct CallSlot;

// Marks the calling thread as inside `name` (text that lives as long as the
// program, e.g. "setActive(true)") until it goes out of scope; the mark of
// an outer one comes back then.
class PluginCall {
public:
    explicit PluginCall(const char* name);
    ~PluginCall();
    PluginCall(const PluginCall&) = delete;
    PluginCall& operator=(const PluginCall&) = delete;

private:
    const char* outer_;
};

// The call this thread is inside, or null; safe to ask in a signal handler.
const char* currentPluginCall();

// Watches the thread that made it: once one plug-in call of that thread has
// run `seconds` without returning, `onHang` is called on the watchdog's
// thread with "the plug-in did not answer setActive(true) within 120 s" and
// must end the process. By default the message goes to standard error as
// "qvhost COMMAND: error: ..." and the process exits with 1.
class CallWatchdog {
public:
    using HangAction = std::function<void(const std::string& reason)>;
    CallWatchdog(const char* command, int seconds, HangAction onHang = {});
    ~CallWatchdog();
    CallWatchdog(const CallWatchdog&) = delete;
    CallWatchdog& operator=(const CallWatchdog&) = delete;

private:
    void watch();

    CallSlot* watched_;
    const char* command_;
    int seconds_;
    HangAction onHang_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace qvhost
