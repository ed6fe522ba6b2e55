// Checks of the processor's state: the save/load round trip, the controller
// taking it up, refusal of bad blobs, and saving and loading while audio runs.
#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "host/session/block_renderer.h"
#include "host/checks/check.h"
#include "host/checks/check_support.h"
#include "host/session/memory_stream.h"
#include "host/text/result_text.h"
#include "host/signals/test_signals.h"

namespace qvhost {

namespace {

using Bytes = std::vector<unsigned char>;

// The stream is built anew from the bytes on each call and ends when the call returns. No read
// position carries over from an earlier load, and the plug-in cannot go on reading from it later.
Steinberg_tresult setState(PluginSession& session, const Bytes& bytes)
{
    MemoryStream stream(bytes);
    return session.component()->lpVtbl->setState(session.component(), stream.stream());
}

// Same scheme as setState, but the bytes go to the controller: the processor's own state is
// offered to it, as a host does after loading a project.
Steinberg_tresult setComponentState(PluginSession& session, const Bytes& bytes)
{
    MemoryStream stream(bytes);
    return session.controller()->lpVtbl->setComponentState(session.controller(), stream.stream());
}

// The values stand in the order of `parameters`, so callers may match them by index or compare two
// results as whole vectors.
std::vector<double> controllerValues(PluginSession& session, const std::vector<ParameterDescription>& parameters)
{
    std::vector<double> values;
    for (const ParameterDescription& p : parameters)
        values.push_back(session.controller()->lpVtbl->getParamNormalized(session.controller(), p.id));
    return values;
}

// A prepared session whose parameters were automated away from their
// defaults, and the state it then saves; empty with `why` on failure.
std::optional<Bytes> automatedState(PluginSession& session, const PluginClass& plugin,
                                    std::vector<ParameterDescription>& parameters, std::string& why)
{
    // openPrepared hands back an empty text on success; anything else is the reason, which stays
    // in `why` for the caller.
    if (why = openPrepared(session, plugin); !why.empty()) return std::nullopt;
    // The caller gets this filtered list back, so later comparisons cover just the parameters that
    // the schedule below moves.
    parameters = settable(describeParameters(session.controller()));
    AutomationSchedule schedule = pointsForAll(parameters, awayFromDefault);
    // Parameter changes reach the processor with a process call, so one block must be rendered
    // before the state is saved. Without it getState would still describe the defaults. The audio
    // itself is of no interest here.
    renderMono(session, noise(kCheckBlock), kCheckBlock, &schedule);
    auto state = session.saveState();
    if (!state) why = "getState refused";
    return state;
}

// One short block of silence: a plug-in may take up a loaded state only at
// its next process call.
void oneProcessCall(PluginSession& session) { renderMono(session, std::vector<float>(64), 64); }

// The comparison is byte for byte, not by parameter value, so a state that holds anything that
// varies from save to save fails here. The saved bytes must survive two stages: one short silent
// block after the load, then a full block of noise.
CheckOutcome stateRoundTrip(const PluginClass& plugin)
{
    std::string why;
    const auto saved = stateWith(plugin, 0.8, why);
    if (!saved) return failed(why);
    PluginSession fresh;
    // A second instance takes the load because the first already holds these settings: a setState
    // that does nothing would go unnoticed there.
    if (why = openPrepared(fresh, plugin); !why.empty()) return failed(why);
    if (Steinberg_tresult r = setState(fresh, *saved); r != Steinberg_kResultOk)
        return failed("the fresh instance refuses the saved state " + hexBytes(*saved) + ": " + resultText(r));
    oneProcessCall(fresh);
    const auto again = fresh.saveState();
    if (!again) return failed("getState of the fresh instance refused");
    if (*again != *saved)
        return failed("saved " + hexBytes(*saved) +
                      ", loaded into a fresh instance and saved again after one process "
                      "call: " +
                      hexBytes(*again));
    // The audio thread keeps the loaded state.
    renderMono(fresh, noise(kCheckBlock), kCheckBlock);
    // Both getState results are optional, so a refusal is tested before the bytes are compared,
    // and the message below makes the same distinction.
    const auto afterAudio = fresh.saveState();
    if (!afterAudio || *afterAudio != *saved)
        return failed("after audio the loaded state " + hexBytes(*saved) + " became " +
                      (afterAudio ? hexBytes(*afterAudio) : "a refusal"));
    return passed();
}

// Parameters mapped to MIDI controllers are live controls that plug-ins
// often keep out of the state: such a parameter may also keep the value it had.
CheckOutcome controllerState(const PluginClass& plugin)
{
    PluginSession session;
    std::vector<ParameterDescription> parameters;
    std::string why;
    const auto state = automatedState(session, plugin, parameters, why);
    if (!state) return failed(why);
    const std::set<Steinberg_Vst_ParamID> mapped = midiMappedParameters(session.controller());

    PluginSession fresh;
    if (why = openSession(fresh, plugin); !why.empty()) return failed(why);
    for (PluginSession* s : {&session, &fresh}) {
        const char* which = s == &session ? "its own" : "a fresh";
        const std::vector<double> kept = controllerValues(*s, parameters);
        if (Steinberg_tresult r = setComponentState(*s, *state); r != Steinberg_kResultOk)
            return failed(std::string(which) + " controller refuses the processor's state: " + resultText(r));
        const std::vector<double> values = controllerValues(*s, parameters);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const double sent = awayFromDefault(parameters[i]);
            if (sameSetting(s->controller(), parameters[i], values[i], sent)) continue;
            if (mapped.count(parameters[i].id) && values[i] == kept[i]) continue;
            return failed(std::string(which) + " controller shows " + parameters[i].title + " at " +
                          std::to_string(values[i]) + " after the processor was set to " + std::to_string(sent));
        }
    }
    return passed();
}

// One session goes through all the blobs. Every round starts with the processor holding `good` and
// the controller showing `shown`, and the first departure from either ends the check, so a failure
// belongs to the blob named in its message.
CheckOutcome badStateRefused(const PluginClass& plugin)
{
    PluginSession session;
    std::vector<ParameterDescription> parameters;
    std::string why;
    const auto good = automatedState(session, plugin, parameters, why);
    if (!good) return failed(why);
    // The controller first takes up the good state, so its values lie away from the defaults. A
    // refused blob that resets the controller to its defaults then shows as a change.
    if (setComponentState(session, *good) != Steinberg_kResultOk) return failed("the controller refuses the state");
    const std::vector<double> shown = controllerValues(session, parameters);

    // For a good state of 13 bytes the blobs have 0, 6, 12 and 13 bytes. If the good state is
    // empty, nothing is taken off its end, because end() - 1 would step outside the vector.
    const struct {
        const char* name;
        Bytes bytes;
    } bad[] = {
        {"an empty state", {}},
        {"a state cut to half", Bytes(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(good->size() / 2))},
        {"a state one byte short", Bytes(good->begin(), good->end() - (good->empty() ? 0 : 1))},
        {"a state with every bit set", Bytes(good->size(), 0xFF)},
    };
    for (const auto& blob : bad) {
        // A blob may coincide with the good state and must then be accepted, not refused. An empty
        // good state makes all four blobs equal to it; one made of 0xFF bytes equals the last.
        if (blob.bytes == *good) continue;
        if (Steinberg_tresult r = setState(session, blob.bytes); r == Steinberg_kResultOk)
            return failed(std::string("the processor accepts ") + blob.name + " (" + hexBytes(blob.bytes) + ")");
        const auto now = session.saveState();
        if (!now || *now != *good)
            return failed(std::string("refusing ") + blob.name + " changed the state to " +
                          (now ? hexBytes(*now) : "a refusal"));
        if (Steinberg_tresult r = setComponentState(session, blob.bytes); r == Steinberg_kResultOk)
            return failed(std::string("the controller accepts ") + blob.name + " (" + hexBytes(blob.bytes) + ")");
        // Exact comparison of the doubles fits here: a refused blob must leave the values
        // untouched, so no rounding has a part in it.
        if (controllerValues(session, parameters) != shown)
            return failed(std::string("refusing ") + blob.name + " changed the controller's values");
    }
    return passed();
}

// States of three settings, for the loads while audio runs.
std::optional<std::vector<Bytes>> statePool(const PluginClass& plugin, std::string& why)
{
    std::vector<Bytes> pool;
    for (double value : {0.2, 0.5, 0.9}) {
        auto state = stateWith(plugin, value, why);
        if (!state) return std::nullopt;
        pool.push_back(*state);
    }
    return pool;
}

// Audio in blocks of 64 on a thread of its own, from construction (which
// returns once audio runs) to stop().
// The state thread numbers its loads; the audio thread reads the number
// before each process call and hands it back in `followed_` once the call is
// done. That call began after setState returned, so it sees what setState
// stored (the plug-in's lock released, say); a grown count of calls alone
// would not show that, as setState's stores may still be on their way to
// the audio thread's core when the state thread reads it. After every second
// load the audio thread waits, between two calls, for the save: exactly one
// call has then followed the load.
class AudioThread {
public:
    explicit AudioThread(PluginSession& session) : session_(session), thread_([this] { run(); })
    {
        while (blocks_.load() < 10) std::this_thread::yield();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;
    ~AudioThread() { stop(); }

    // Load number `n` is done: returns once a whole process call has followed it.
    void loaded(long n)
    {
        loads_.store(n, std::memory_order_release);
        while (followed_.load(std::memory_order_acquire) < n) std::this_thread::yield();
    }
    // The save after load number `n` is done.
    void saved(long n) { saves_.store(n, std::memory_order_release); }

    // Stops the audio; what went wrong on its thread, or empty.
    std::string stop()
    {
        if (thread_.joinable()) {
            stop_.store(true);
            thread_.join();
        }
        return problem_;
    }

private:
    void run()
    {
        std::vector<float> in = noise(64, 13);
        Channels out(static_cast<std::size_t>(std::max(session_.outputChannels(), 1)), std::vector<float>(64));
        const std::vector<float*> inputs(static_cast<std::size_t>(std::max(session_.inputChannels(), 0)), in.data());
        const std::vector<float*> outputs = pointers(out);
        ParameterChanges changes;
        while (!stop_.load()) {
            const long loaded = loads_.load(std::memory_order_acquire);
            if (Steinberg_tresult r = session_.process(inputs.data(), outputs.data(), 64, changes.changes());
                r != Steinberg_kResultOk && problem_.empty())
                problem_ = "process gives " + resultText(r);
            if (std::string bad = badOutput(out); !bad.empty() && problem_.empty()) problem_ = bad;
            followed_.store(loaded, std::memory_order_release);
            blocks_.fetch_add(1);
            if (loaded % 2 == 0)
                while (saves_.load(std::memory_order_acquire) < loaded && !stop_.load()) std::this_thread::yield();
        }
    }

    PluginSession& session_;
    std::atomic<bool> stop_{false};
    std::atomic<long> blocks_{0};
    std::atomic<long> loads_{0};
    std::atomic<long> followed_{0};
    std::atomic<long> saves_{0};
    std::string problem_;  // [audio thread] until stop()
    std::thread thread_;   // last: starts once everything it uses exists
};

// `rounds` loads from the pool in turn while audio runs, each saved back
// after the process call that follows it; empty, or what went wrong.
std::string loadWhileAudioRuns(PluginSession& session, AudioThread& audio, const std::vector<Bytes>& pool, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        const Bytes& blob = pool[static_cast<std::size_t>(i) % pool.size()];
        if (Steinberg_tresult r = setState(session, blob); r != Steinberg_kResultOk)
            return "setState while audio runs gives " + resultText(r);
        audio.loaded(i + 1);
        const auto saved = session.saveState();
        audio.saved(i + 1);
        if (!saved) return "getState while audio runs is refused";
        if (*saved != blob)
            return "loaded " + hexBytes(blob) + " while audio runs, then saved " + hexBytes(*saved) +
                   " after the next process call";
    }
    return {};
}

CheckOutcome stateWhileProcessing(const PluginClass& plugin)
{
    std::string why;
    const auto pool = statePool(plugin, why);
    if (!pool) return failed(why);
    PluginSession session;
    if (why = openPrepared(session, plugin); !why.empty()) return failed(why);

    constexpr int kRounds = 3000;
    AudioThread audio(session);
    const std::string stateProblem = loadWhileAudioRuns(session, audio, *pool, kRounds);
    if (std::string audioProblem = audio.stop(); !audioProblem.empty())
        return failed("on the audio thread " + audioProblem);
    if (!stateProblem.empty()) return failed(stateProblem);

    // Once the audio has stopped, the last load stays.
    const Bytes& last = (*pool)[static_cast<std::size_t>(kRounds - 1) % pool->size()];
    renderMono(session, noise(64), 64);
    const auto final = session.saveState();
    if (!final || *final != last)
        return failed("after the audio stopped the state is " + (final ? hexBytes(*final) : "refused") +
                      ", the last one loaded was " + hexBytes(last));
    return passed();
}

}  // namespace

void addStateChecks(std::vector<Check>& checks)
{
    checks.push_back({"state-roundtrip", kRequired,
                      "a state saved and loaded into a fresh instance is saved back with its bytes after one process "
                      "call, and kept after audio",
                      stateRoundTrip});
    checks.push_back({"controller-state", kRequired,
                      "the controller, its own and a fresh one, takes up the parameter values of the processor's "
                      "state (stepped ones to their step; those mapped to MIDI controllers may keep theirs)",
                      controllerState});
    checks.push_back({"bad-state-refused", kRecommended,
                      "empty, truncated and all-ones state blobs are refused and leave processor and controller as "
                      "they were",
                      badStateRefused});
    checks.push_back({"state-while-processing", kRequired,
                      "getState and setState on another thread while audio runs: each load is saved back as loaded "
                      "once one process call has followed it",
                      stateWhileProcessing});
}

}  // namespace qvhost
