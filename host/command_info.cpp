// qvhost info: what the bundle's factory offers and how its plug-in looks.
#include <iomanip>

#include "host/command_support.h"
#include "host/commands.h"
#include "host/result_text.h"
#include "host/utf16.h"

namespace qvhost {

namespace {

// Walks the table in order and joins the names of the set bits, so flags 17 gives "classes
// discardable, unicode". A bit outside the table adds nothing, and when no name was added the
// result is "none".
std::string factoryFlags(Steinberg_int32 flags)
{
    std::string out;
    const std::pair<Steinberg_int32, const char*> names[] = {
        {1, "classes discardable"}, {2, "license check"}, {8, "component non discardable"}, {16, "unicode"}};
    // The separator goes in only once out holds a name, so the list never starts or ends with a
    // comma.
    for (auto [bit, name] : names)
        if (flags & bit) out += (out.empty() ? "" : ", ") + std::string(name);
    return out.empty() ? "none" : out;
}

void printClasses(Steinberg_IPluginFactory3* f, std::ostream& out)
{
    const Steinberg_int32 count = f->lpVtbl->countClasses(f);
    out << "classes: " << count << "\n";
    // The query only tells whether the factory has the second interface; f2 itself is not used for
    // any call.
    void* f2 = nullptr;
    const bool hasInfo2 = f->lpVtbl->queryInterface(f, Steinberg_IPluginFactory2_iid.bytes, &f2) == Steinberg_kResultOk;
    // A successful query adds a reference, which is given back at once because the calls below go
    // through f.
    if (hasInfo2) f->lpVtbl->release(f);
    for (Steinberg_int32 i = 0; i < count; ++i) {
        // A fresh zeroed struct per class, so no text of the previous class can show up in this
        // one.
        Steinberg_PClassInfo info{};
        if (f->lpVtbl->getClassInfo(f, i, &info) != Steinberg_kResultOk) {
            out << "  [" << i << "] (no class info)\n";
            continue;
        }
        out << "  [" << i << "] " << textOf(info.name) << "\n"
            << "      cid          " << tuidText(info.cid) << "\n"
            << "      category     " << textOf(info.category) << "\n"
            << "      cardinality  " << info.cardinality << "\n";
        // Without the second interface, or when this call fails, the entry simply ends after its
        // cardinality.
        Steinberg_PClassInfo2 info2{};
        if (hasInfo2 && f->lpVtbl->getClassInfo2(f, i, &info2) == Steinberg_kResultOk) {
            out << "      subcategories " << textOf(info2.subCategories) << "\n"
                << "      class flags  " << info2.classFlags << "\n"
                << "      version      " << textOf(info2.version) << "\n"
                << "      sdk version  " << textOf(info2.sdkVersion) << "\n";
        }
    }
}

// Prints four groups: audio inputs, audio outputs, event inputs, event outputs. Each gets its
// heading and count even when the count is 0.
void printBuses(PluginSession& s, std::ostream& out)
{
    Steinberg_Vst_IComponent* c = s.component();
    Steinberg_Vst_IAudioProcessor* p = s.processor();
    for (Steinberg_int32 media : {Steinberg_Vst_kAudio, Steinberg_Vst_kEvent})
        for (Steinberg_int32 direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
            const Steinberg_int32 count = c->lpVtbl->getBusCount(c, media, direction);
            out << (media == Steinberg_Vst_kAudio ? "audio " : "event ")
                << (direction == Steinberg_Vst_kInput ? "inputs: " : "outputs: ") << count << "\n";
            for (Steinberg_int32 i = 0; i < count; ++i) {
                Steinberg_Vst_BusInfo bus{};
                // A bus that gives no info is skipped, while the others keep the index the
                // component knows them by.
                if (c->lpVtbl->getBusInfo(c, media, direction, i, &bus) != Steinberg_kResultOk) continue;
                out << "  [" << i << "] \"" << utf8FromUtf16(bus.name) << "\", " << bus.channelCount
                    << (bus.channelCount == 1 ? " channel" : " channels") << ", "
                    << (bus.busType == Steinberg_Vst_kMain ? "main" : "aux")
                    << ((bus.flags & Steinberg_Vst_kDefaultActive) ? ", active by default" : "");
                // Only audio buses have a speaker arrangement, so the media test comes first and
                // the processor is not asked about event buses. Stereo prints as 0x3; std::dec has
                // to follow, because the stream would otherwise write the later numbers in hex
                // too.
                Steinberg_Vst_SpeakerArrangement a = 0;
                if (media == Steinberg_Vst_kAudio &&
                    p->lpVtbl->getBusArrangement(p, direction, i, &a) == Steinberg_kResultOk)
                    out << ", arrangement 0x" << std::hex << a << std::dec
                        << (a == Steinberg_Vst_kSpeakerM ? " (mono)"
                            : a == Steinberg_Vst_kStereo ? " (stereo)"
                                                         : "");
                out << "\n";
            }
        }
}

// Needs an open session and plugin.parameters already filled, since the controller is used here
// only to turn normalized values into text.
void printParameters(OpenPlugin& plugin, std::ostream& out)
{
    Steinberg_Vst_IEditController* c = plugin.session.controller();
    out << "parameters: " << plugin.parameters.size() << "\n";
    for (const ParameterDescription& p : plugin.parameters) {
        // Carries its own leading space, so a parameter without units leaves no trailing blank
        // after its value.
        const std::string units = p.units.empty() ? "" : " " + p.units;
        // The id appears in decimal and hex, 255 as "255, 0xFF". Normalized values run from 0 to
        // 1, so the texts of those two ends give the plain range. Seventeen digits identify a
        // double exactly; the precision then goes back to 6, the stream's default.
        out << "  " << p.title << " (id " << p.id << ", 0x" << std::hex << std::uppercase << p.id << std::dec
            << std::nouppercase << ")\n"
            << "      short title  " << p.shortTitle << "\n"
            << "      units        " << (p.units.empty() ? "(none)" : p.units) << "\n"
            << "      default      " << valueText(c, p.id, p.defaultNormalized) << units << " (normalized "
            << std::setprecision(17) << p.defaultNormalized << std::setprecision(6) << ")\n"
            << "      range        " << valueText(c, p.id, 0.0) << " to " << valueText(c, p.id, 1.0) << units << "\n"
            << "      steps        " << (p.stepCount == 0 ? "continuous" : std::to_string(p.stepCount)) << "\n"
            << "      flags        " << p.flags << ((p.flags & Steinberg_Vst_kCanAutomate) ? " (automatable)" : "")
            << "\n";
    }
}

}  // namespace

int runInfo(const std::string& bundle, std::ostream& out, std::ostream& err)
{
    OpenPlugin plugin;
    if (!plugin.module.open(bundle)) return reportError(err, "info", plugin.module.error());
    Steinberg_IPluginFactory3* f = plugin.module.factory();
    // Starts zeroed, so a factory that writes nothing leaves flags 0, shown as "none".
    Steinberg_PFactoryInfo factory{};
    f->lpVtbl->getFactoryInfo(f, &factory);
    out << "bundle: " << bundle << "\n"
        << "binary: " << plugin.module.binaryPath() << "\n"
        << "vendor: " << textOf(factory.vendor) << "\n"
        << "url: " << textOf(factory.url) << "\n"
        << "e-mail: " << textOf(factory.email) << "\n"
        << "factory flags: " << factoryFlags(factory.flags) << "\n";
    // Bundle, factory and classes are printed before the session opens, so they are still shown
    // for a plug-in that cannot be opened.
    printClasses(f, out);
    if (!plugin.session.open(f)) return reportError(err, "info", plugin.session.error());
    plugin.parameters = describeParameters(plugin.session.controller());
    out << "plug-in: " << plugin.session.className() << "\n";
    printBuses(plugin.session, out);
    Steinberg_Vst_IAudioProcessor* p = plugin.session.processor();
    // Only the 64-bit size is asked about; 32-bit is listed in every case.
    const bool can64 = p->lpVtbl->canProcessSampleSize(p, Steinberg_Vst_kSample64) == Steinberg_kResultTrue;
    out << "sample sizes: 32-bit" << (can64 ? ", 64-bit" : "") << "\n";
    printParameters(plugin, out);
    // Latency and tail are asked of an active processor, as hosts do.
    if (plugin.session.prepare(48000.0, 1024, Steinberg_Vst_kRealtime)) {
        out << "latency: " << p->lpVtbl->getLatencySamples(p) << " samples\n";
        // The largest 32-bit value marks a tail that never ends; other values are a count of
        // samples.
        const Steinberg_uint32 tail = p->lpVtbl->getTailSamples(p);
        out << "tail: " << (tail == 0xFFFFFFFFu ? std::string("infinite") : std::to_string(tail) + " samples") << "\n";
    } else {
        out << "latency and tail: unknown (" << plugin.session.error() << ")\n";
    }
    // A plug-in that refuses to be prepared still counts as described, so the exit code stays 0.
    return 0;
}

}  // namespace qvhost
