#include "host/session/plugin_call.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace qvhost {

struct CallSlot {
    std::atomic<const char*> name{nullptr};
    std::atomic<std::int64_t> since{0};  // steady clock, milliseconds
};

namespace {

thread_local CallSlot slot;

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The start first, then the name: a reader that sees the name sees its start.
void mark(const char* name)
{
    slot.since.store(nowMs(), std::memory_order_relaxed);
    slot.name.store(name, std::memory_order_release);
}

}  // namespace

PluginCall::PluginCall(const char* name) : outer_(slot.name.load(std::memory_order_relaxed)) { mark(name); }

// The outer call's time starts again: only the plug-in's own time counts.
PluginCall::~PluginCall() { mark(outer_); }

const char* currentPluginCall() { return slot.name.load(std::memory_order_acquire); }

CallWatchdog::CallWatchdog(const char* command, int seconds, HangAction onHang)
    : watched_(&slot), command_(command), seconds_(seconds), onHang_(std::move(onHang))
{
    thread_ = std::thread([this] { watch(); });
}

CallWatchdog::~CallWatchdog()
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void CallWatchdog::watch()
{
    const std::int64_t limit = static_cast<std::int64_t>(seconds_) * 1000;
    std::unique_lock<std::mutex> hold(mutex_);
    while (!wake_.wait_for(hold, std::chrono::milliseconds(100), [this] { return stop_; })) {
        const char* name = watched_->name.load(std::memory_order_acquire);
        if (name == nullptr || nowMs() - watched_->since.load(std::memory_order_relaxed) < limit) continue;
        const std::string reason =
            "the plug-in did not answer " + std::string(name) + " within " + std::to_string(seconds_) + " s";
        if (onHang_) onHang_(reason);
        std::fflush(stdout);  // what was printed before the hang stays
        std::fprintf(stderr, "qvhost %s: error: %s\n", command_, reason.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

}  // namespace qvhost
