// Checks of the processor's life: creation, and initialize, terminate and
// setActive in orders a careless host may use.
#include "host/session/block_renderer.h"
#include "host/checks/check.h"
#include "host/checks/check_support.h"
#include "host/session/host_context.h"
#include "host/text/result_text.h"
#include "host/signals/test_signals.h"

namespace qvhost {

namespace {

// After an odd sequence of calls the processor must still do its job.
CheckOutcome stillWorks(PluginSession& session, const char* after)
{
    // Takes the session from an initialized component to rendered audio. The three steps run in
    // this order and stop at the first refusal, so the session's error belongs to that step. The
    // prefix names the odd calls, as the same message would otherwise fit several checks.
    const std::string prefix = std::string("after ") + after + ", ";
    if (!session.attachController() || !session.setupBuses() || !session.prepare(kCheckRate, 4096))
        return failed(prefix + session.error());
    // The 4096 samples go through as 16 blocks of 256; only NaN and infinity count against the
    // output, not its content.
    const std::vector<float> out = renderMono(session, noise(4096), kCheckBlock);
    if (std::string bad = firstBadSample(out); !bad.empty()) return failed(prefix + "the output's " + bad);
    return passed();
}

CheckOutcome functionTables(const PluginClass& plugin)
{
    // The verdict is that of create alone; nothing is initialized or rendered here.
    PluginSession session;
    return session.create(plugin) ? passed() : failed(session.error());
}

CheckOutcome initializeTwice(const PluginClass& plugin)
{
    PluginSession session;
    if (!session.create(plugin)) return failed(session.error());
    if (Steinberg_tresult r = session.initialize(); r != Steinberg_kResultOk)
        return failed("the first initialize gives " + resultText(r));
    Steinberg_Vst_IComponent* c = session.component();
    // This call goes to the component directly, so the answer judged is the component's own.
    // Success is the failure here; whatever other code it returns will do.
    if (Steinberg_tresult r = c->lpVtbl->initialize(c, hostContext()); r == Steinberg_kResultOk)
        return failed("a second initialize without terminate is accepted");
    // One terminate has to be enough, because just one of the two initialize calls may have been
    // accepted.
    if (Steinberg_tresult r = session.terminate(); r != Steinberg_kResultOk)
        return failed("terminate gives " + resultText(r));
    if (Steinberg_tresult r = session.initialize(); r != Steinberg_kResultOk)
        return failed("initialize after terminate gives " + resultText(r));
    return stillWorks(session, "initialize, initialize, terminate, initialize");
}

CheckOutcome terminateTwice(const PluginClass& plugin)
{
    PluginSession session;
    if (!session.create(plugin)) return failed(session.error());
    if (Steinberg_tresult r = session.initialize(); r != Steinberg_kResultOk)
        return failed("initialize gives " + resultText(r));
    // Neither result is looked at: the processor may refuse the second call, as long as initialize
    // works afterwards.
    session.terminate();
    session.terminate();
    if (Steinberg_tresult r = session.initialize(); r != Steinberg_kResultOk)
        return failed("initialize after two terminates gives " + resultText(r));
    return stillWorks(session, "terminate twice and initialize");
}

CheckOutcome activateTwice(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    // VST 3 wants setupProcessing while the processor is inactive, so it comes before the first
    // activation. The steps are made one by one here, without prepare, so that each result can be
    // named.
    if (Steinberg_tresult r = session.setupProcessing(kCheckRate, 4096, Steinberg_Vst_kOffline);
        r != Steinberg_kResultOk)
        return failed("setupProcessing gives " + resultText(r));
    for (const char* which : {"first", "second"})
        if (Steinberg_tresult r = session.setActive(true); r != Steinberg_kResultOk)
            return failed(std::string("the ") + which + " setActive(true) gives " + resultText(r));
    // Audio runs between the activations and the deactivation, so a processor that breaks its
    // buffers on the second activation shows it here.
    const std::vector<float> out = renderMono(session, noise(4096), kCheckBlock);
    if (std::string bad = firstBadSample(out); !bad.empty())
        return failed("after setActive(true) twice the output's " + bad);
    // A single call must undo both activations; a processor that counts them must not refuse it.
    if (Steinberg_tresult r = session.setActive(false); r != Steinberg_kResultOk)
        return failed("setActive(false) gives " + resultText(r));
    return passed();
}

CheckOutcome deactivateInactive(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    // The session is open but not yet prepared, so this comes before the first activation.
    // stillWorks then prepares and renders as usual.
    if (Steinberg_tresult r = session.setActive(false); r != Steinberg_kResultOk)
        return failed("setActive(false) on an inactive processor gives " + resultText(r));
    return stillWorks(session, "setActive(false) without activation");
}

}  // namespace

void addLifecycleChecks(std::vector<Check>& checks)
{
    // The name is what a caller passes to pick a check, and an unknown name is reported as a
    // failure, so renaming one breaks existing selections. Being required, a check here that does
    // not pass gives FAIL and not WARN.
    checks.push_back({"function-tables", kRequired,
                      "the factory creates the processor and its controller, with every table slot filled",
                      functionTables});
    checks.push_back({"initialize-twice", kRequired,
                      "a second initialize is refused; terminate and initialize again leave a working processor",
                      initializeTwice});
    checks.push_back({"terminate-twice", kRequired,
                      "terminate twice in a row is harmless and initialize works afterwards", terminateTwice});
    checks.push_back({"activate-twice", kRequired,
                      "setActive(true) twice in a row, then audio and one setActive(false), works", activateTwice});
    checks.push_back({"deactivate-inactive", kRequired,
                      "setActive(false) without a setActive(true) before it is accepted", deactivateInactive});
}

}  // namespace qvhost
