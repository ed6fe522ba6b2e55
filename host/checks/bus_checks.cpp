// Checks of what the processor says about its buses and sample sizes.
#include <bit>

#include "host/checks/check.h"
#include "host/checks/check_support.h"
#include "host/text/result_text.h"

namespace qvhost {

namespace {

const char* directionName(Steinberg_int32 direction) { return direction == Steinberg_Vst_kInput ? "input" : "output"; }

// Takes the four pairs of media and direction in turn and holds the count against the infos: each
// index below the count must answer, and the indices on either side of that range must not. The
// first contradiction ends the check.
CheckOutcome busCounts(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    Steinberg_Vst_IComponent* c = session.component();
    for (Steinberg_int32 media : {Steinberg_Vst_kAudio, Steinberg_Vst_kEvent}) {
        for (Steinberg_int32 direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
            const std::string what =
                std::string(media == Steinberg_Vst_kAudio ? "audio " : "event ") + directionName(direction);
            const Steinberg_int32 count = c->lpVtbl->getBusCount(c, media, direction);
            if (count < 0) return failed(what + " bus count is negative");
            // Only audio outputs must exist. For the other three kinds a count of 0 is fine: the
            // loop below is skipped and index 0 becomes the one past the count.
            if (media == Steinberg_Vst_kAudio && direction == Steinberg_Vst_kOutput && count < 1)
                return failed("no audio output bus");
            for (Steinberg_int32 i = 0; i < count; ++i) {
                // Zeroed for each bus, so that a channel count the plug-in leaves unwritten reads
                // as 0 and fails the test below instead of repeating the previous bus.
                Steinberg_Vst_BusInfo bus{};
                if (Steinberg_tresult r = c->lpVtbl->getBusInfo(c, media, direction, i, &bus); r != Steinberg_kResultOk)
                    return failed(what + " bus " + std::to_string(i) + ": getBusInfo gives " + resultText(r));
                if (bus.mediaType != media || bus.direction != direction)
                    return failed(what + " bus " + std::to_string(i) + " describes itself as another kind of bus");
                // Event buses are left out: their channel count may be anything.
                if (media == Steinberg_Vst_kAudio && bus.channelCount < 1)
                    return failed(what + " bus " + std::to_string(i) + " has " + std::to_string(bus.channelCount) +
                                  " channels");
            }
            Steinberg_Vst_BusInfo beyond{};
            // With 2 buses the valid indices are 0 and 1, so 2 must be refused. Which error code
            // refuses it does not matter.
            if (c->lpVtbl->getBusInfo(c, media, direction, count, &beyond) == Steinberg_kResultOk)
                return failed(what + " bus " + std::to_string(count) + " (one past the count) has a bus info");
            // A plug-in that compares the index only with its upper limit passes the test above
            // and is caught here.
            if (c->lpVtbl->getBusInfo(c, media, direction, -1, &beyond) == Steinberg_kResultOk)
                return failed(what + " bus -1 has a bus info");
        }
    }
    return passed();
}

// Each bus reports the arrangement it was given and the channels that it holds;
// empty when it does, else what is wrong.
std::string takenUp(Steinberg_Vst_IComponent* c, Steinberg_Vst_IAudioProcessor* p,
                    const std::vector<Steinberg_Vst_SpeakerArrangement>& in,
                    const std::vector<Steinberg_Vst_SpeakerArrangement>& out)
{
    for (Steinberg_int32 direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
        // The lists are in bus order, so position i in the list is bus index i.
        const auto& given = direction == Steinberg_Vst_kInput ? in : out;
        for (std::size_t i = 0; i < given.size(); ++i) {
            const auto index = static_cast<Steinberg_int32>(i);
            const std::string what = std::string(directionName(direction)) + " bus " + std::to_string(i);
            Steinberg_Vst_SpeakerArrangement now = 0;
            Steinberg_Vst_BusInfo bus{};
            // The result is not looked at: a call that fails without writing leaves now at 0,
            // which differs from any arrangement that has speakers.
            p->lpVtbl->getBusArrangement(p, direction, index, &now);
            if (now != given[i])
                return what + " reports arrangement " + std::to_string(now) + ", not " + std::to_string(given[i]);
            // An arrangement is a bit mask with one bit per speaker, so the number of set bits is
            // the channel count: stereo, left and right, is 3 and has 2.
            if (c->lpVtbl->getBusInfo(c, Steinberg_Vst_kAudio, direction, index, &bus) != Steinberg_kResultOk ||
                bus.channelCount != std::popcount(now))
                return what + " has " + std::to_string(bus.channelCount) + " channels for arrangement " +
                       std::to_string(now);
        }
    }
    return {};
}

// Reads the arrangement of each bus, offers the same set back, then tries others. After each
// accepted try the first arrangements are set again, so a plug-in that can switch but not return
// fails.
CheckOutcome busArrangements(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    Steinberg_Vst_IComponent* c = session.component();
    Steinberg_Vst_IAudioProcessor* p = session.processor();
    // Indexed by direction: kInput is 0 and kOutput is 1, so arrangement[0] holds the inputs and
    // arrangement[1] the outputs.
    std::vector<Steinberg_Vst_SpeakerArrangement> arrangement[2];
    for (Steinberg_int32 direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
        const Steinberg_int32 count = c->lpVtbl->getBusCount(c, Steinberg_Vst_kAudio, direction);
        for (Steinberg_int32 i = 0; i < count; ++i) {
            const std::string what = std::string(directionName(direction)) + " bus " + std::to_string(i);
            Steinberg_Vst_SpeakerArrangement a = 0;
            Steinberg_Vst_BusInfo bus{};
            if (Steinberg_tresult r = p->lpVtbl->getBusArrangement(p, direction, i, &a); r != Steinberg_kResultOk)
                return failed(what + ": getBusArrangement gives " + resultText(r));
            c->lpVtbl->getBusInfo(c, Steinberg_Vst_kAudio, direction, i, &bus);
            // Arrangement 3 has two speakers, so a bus info with 1 channel fails here. The two
            // answers come from different interfaces, processor and component, which can disagree.
            if (std::popcount(a) != bus.channelCount)
                return failed(what + ": arrangement " + std::to_string(a) + " has " + std::to_string(std::popcount(a)) +
                              " speakers for " + std::to_string(bus.channelCount) + " channels");
            arrangement[direction].push_back(a);
        }
        // The same bound as for bus infos, asked of the processor this time.
        Steinberg_Vst_SpeakerArrangement a = 0;
        if (p->lpVtbl->getBusArrangement(p, direction, count, &a) == Steinberg_kResultOk)
            return failed(std::string(directionName(direction)) + " bus " + std::to_string(count) +
                          " (one past the count) has an arrangement");
    }
    // The lists come by value because the call takes pointers to non-const: the plug-in sees
    // copies, and the arrangements kept for comparison cannot change.
    auto set = [&](std::vector<Steinberg_Vst_SpeakerArrangement> in,
                   std::vector<Steinberg_Vst_SpeakerArrangement> out) {
        return p->lpVtbl->setBusArrangements(p, in.data(), static_cast<Steinberg_int32>(in.size()), out.data(),
                                             static_cast<Steinberg_int32>(out.size()));
    };
    // What the plug-in reports as its present state has to be acceptable to it; without that the
    // tries below would have nothing to return to.
    if (Steinberg_tresult r = set(arrangement[0], arrangement[1]); r != Steinberg_kResultTrue)
        return failed("the reported arrangements are refused: " + resultText(r));
    // Another channel count on the main output, alone and with the main
    // input alike: refused, or taken up by both the arrangement and the bus info.
    auto flipped = [](std::vector<Steinberg_Vst_SpeakerArrangement> a) {
        // Only bus 0, the main one, changes: stereo becomes mono and everything else, mono
        // included, becomes stereo, so the result differs from what was there. An empty list stays
        // empty.
        if (!a.empty()) a[0] = a[0] == Steinberg_Vst_kStereo ? Steinberg_Vst_kSpeakerM : Steinberg_Vst_kStereo;
        return a;
    };
    // These are the input lists; the output is flipped in both tries. Without an input bus both
    // tries come out the same.
    const std::pair<const char*, std::vector<Steinberg_Vst_SpeakerArrangement>> tries[] = {
        {"an output arrangement", arrangement[0]}, {"input and output arrangements", flipped(arrangement[0])}};
    for (const auto& [what, in] : tries) {
        const std::vector<Steinberg_Vst_SpeakerArrangement> out = flipped(arrangement[1]);
        // Refusing is a valid answer, so the check goes on to the next try and does not fail.
        if (set(in, out) != Steinberg_kResultTrue) continue;
        // Accepting is a promise: both the arrangement and the channel count must show the new
        // layout, since a host sizes its buffers by them.
        if (std::string why = takenUp(c, p, in, out); !why.empty())
            return failed(std::string("after accepting ") + what + " of another channel count, " + why);
        // And back to what it reported first.
        if (Steinberg_tresult r = set(arrangement[0], arrangement[1]); r != Steinberg_kResultTrue)
            return failed("the first arrangements are refused after another one: " + resultText(r));
        // Accepting the return is not enough either; the buses have to report the first layout
        // again.
        if (std::string why = takenUp(c, p, arrangement[0], arrangement[1]); !why.empty())
            return failed("back at the first arrangements, " + why);
    }
    return passed();
}

CheckOutcome sampleSizes(const PluginClass& plugin)
{
    PluginSession session;
    if (std::string why = openSession(session, plugin); !why.empty()) return failed(why);
    Steinberg_Vst_IAudioProcessor* p = session.processor();
    if (Steinberg_tresult r = p->lpVtbl->canProcessSampleSize(p, Steinberg_Vst_kSample32); r != Steinberg_kResultTrue)
        return failed("32-bit samples are refused: " + resultText(r));
    // Support for 64-bit samples is optional: yes and three ways of saying no all pass, and only
    // some other code is a failure.
    const Steinberg_tresult r64 = p->lpVtbl->canProcessSampleSize(p, Steinberg_Vst_kSample64);
    if (r64 != Steinberg_kResultTrue && r64 != Steinberg_kResultFalse && r64 != Steinberg_kNotImplemented &&
        r64 != Steinberg_kInvalidArgument)
        return failed("the answer for 64-bit samples is " + resultText(r64));
    // 7 is neither of the two sizes, 0 for 32-bit and 1 for 64-bit. A plug-in that answers yes to
    // everything is caught here.
    if (p->lpVtbl->canProcessSampleSize(p, 7) == Steinberg_kResultTrue)
        return failed("an unknown sample size (7) is accepted");
    return passed();
}

}  // namespace

// Appends to the shared list, whose order is the order of the run. Check keeps bare pointers to
// its name and description, so these must be literals or live as long as the list.
void addBusChecks(std::vector<Check>& checks)
{
    checks.push_back({"bus-counts", kRequired,
                      "bus counts and bus infos agree, audio buses have channels, buses past the count are refused",
                      busCounts});
    checks.push_back({"bus-arrangements", kRequired,
                      "each bus's arrangement fits its channels and is accepted back; another channel count on the "
                      "main buses is refused, or taken up by arrangement and bus info alike",
                      busArrangements});
    checks.push_back(
        {"sample-sizes", kRequired, "32-bit samples are supported and unknown sample sizes refused", sampleSizes});
}

}  // namespace qvhost
