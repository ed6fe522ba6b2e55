// qvhost info: what the bundle's factory offers and how each of its audio
// classes looks, as text or as JSON.
#include <iomanip>

#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "host/text/json_writer.h"
#include "host/text/message_text.h"
#include "host/text/result_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

// Returns a list so that both outputs can use it: the text joins it, with "none" when it is empty,
// and the JSON writes an array. Flags 17 gives "classes discardable" and "unicode"; bits outside
// the table are dropped.
std::vector<std::string> factoryFlags(Steinberg_int32 flags)
{
    std::vector<std::string> out;
    const std::pair<Steinberg_int32, const char*> names[] = {
        {1, "classes discardable"}, {2, "license check"}, {8, "component non discardable"}, {16, "unicode"}};
    for (auto [bit, name] : names)
        if (flags & bit) out.push_back(name);
    return out;
}

// Works like factoryFlags: a parameter that is automatable and a list gives those two names, in
// table order. Both outputs also show the raw number, so a bit without a name here is not lost.
std::vector<std::string> parameterFlags(Steinberg_int32 flags)
{
    std::vector<std::string> out;
    const std::pair<Steinberg_int32, const char*> names[] = {
        {Steinberg_Vst_kCanAutomate, "automatable"},  {Steinberg_Vst_kIsReadOnly, "read-only"},
        {Steinberg_Vst_kIsWrapAround, "wrap-around"}, {Steinberg_Vst_kIsList, "list"},
        {Steinberg_Vst_kIsHidden, "hidden"},          {Steinberg_Vst_kIsProgramChange, "program change"},
        {Steinberg_Vst_kIsBypass, "bypass"}};
    for (auto [bit, name] : names)
        if (flags & bit) out.push_back(name);
    return out;
}

struct ClassEntry {
    bool known = false;  // getClassInfo answered
    // Meaningful only when known is true; printClasses and writeJson test that first.
    Steinberg_PClassInfo info{};
    // Set only together with known, so info2 never appears for a class without basic info.
    bool hasInfo2 = false;
    Steinberg_PClassInfo2 info2{};
};

std::vector<ClassEntry> listClasses(Steinberg_IPluginFactory3* f)
{
    // Lives until the function returns, so it covers every factory call below.
    const PluginCall call("the factory's countClasses or getClassInfo");
    const std::vector<std::optional<Steinberg_PClassInfo2>> infos2 = classInfos2(f);
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size.
    std::vector<ClassEntry> classes(static_cast<std::size_t>(std::max(f->lpVtbl->countClasses(f), 0)));
    // A class that gives no info keeps its place with known left false, so positions in the list
    // equal the factory's indices.
    for (std::size_t i = 0; i < classes.size(); ++i) {
        classes[i].known =
            f->lpVtbl->getClassInfo(f, static_cast<Steinberg_int32>(i), &classes[i].info) == Steinberg_kResultOk;
        // infos2 may be shorter than the class list or have gaps, so the index is tested before
        // the entry.
        if (classes[i].known && i < infos2.size() && infos2[i]) {
            classes[i].hasInfo2 = true;
            classes[i].info2 = *infos2[i];
        }
    }
    return classes;
}

// A plain copy of what the plug-in said about one bus, so it can be printed after the plug-in has
// been closed.
struct BusEntry {
    Steinberg_int32 media = 0;
    Steinberg_int32 direction = 0;
    Steinberg_Vst_BusInfo info{};
    // False for event buses and for audio buses whose arrangement call failed; arrangement then
    // means nothing.
    bool hasArrangement = false;
    Steinberg_Vst_SpeakerArrangement arrangement = 0;
};

struct ParameterEntry {
    ParameterDescription p;
    // Fetched while the controller is still open, because the writers run after the session is
    // gone.
    std::string defaultText, minText, maxText;
    std::vector<std::string> stepTexts;  // stepped parameters with few steps
};

// One audio class opened and asked everything a host asks.
struct PluginEntry {
    std::string name;
    std::string cid;
    // When this is set, only name and cid are filled as well, so the writers must test it before
    // using the rest.
    std::string error;  // it could not be opened
    std::vector<BusEntry> buses;
    bool can64 = false;
    std::vector<ParameterEntry> parameters;
    // Decides which fields count: latency and tail when true, prepareError when false.
    bool prepared = false;
    std::string prepareError;
    Steinberg_uint32 latency = 0;
    Steinberg_uint32 tail = 0;
};

// The limit describe hands to stepTexts. A parameter that gets no texts back shows only its step
// count.
constexpr int kListedSteps = 32;

std::vector<BusEntry> listBuses(Steinberg_Vst_IComponent* c, Steinberg_Vst_IAudioProcessor* p)
{
    const PluginCall call("getBusInfo or getBusArrangement");
    std::vector<BusEntry> buses;
    for (Steinberg_int32 media : {Steinberg_Vst_kAudio, Steinberg_Vst_kEvent})
        for (Steinberg_int32 direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
            // A count of zero or less simply gives no entries.
            const Steinberg_int32 count = c->lpVtbl->getBusCount(c, media, direction);
            for (Steinberg_int32 i = 0; i < count; ++i) {
                // Sets the first two members; the others keep their defaults, so hasArrangement
                // starts false.
                BusEntry bus{media, direction};
                // A bus without info is left out, so the writers see only buses with a
                // description.
                if (c->lpVtbl->getBusInfo(c, media, direction, i, &bus.info) != Steinberg_kResultOk) continue;
                // The media test comes first because getBusArrangement takes no media type and
                // would answer for the audio bus of the same index.
                bus.hasArrangement =
                    media == Steinberg_Vst_kAudio &&
                    p->lpVtbl->getBusArrangement(p, direction, i, &bus.arrangement) == Steinberg_kResultOk;
                buses.push_back(bus);
            }
        }
    return buses;
}

// A function of its own, so that the guard covers just this one call.
bool canProcess64(Steinberg_Vst_IAudioProcessor* p)
{
    const PluginCall call("canProcessSampleSize");
    return p->lpVtbl->canProcessSampleSize(p, Steinberg_Vst_kSample64) == Steinberg_kResultTrue;
}

// Opens one class, copies every answer into a PluginEntry and lets the plug-in go on return. The
// entry thus holds no pointer into the plug-in, and a class that fails to open does not stop the
// others from being described.
PluginEntry describe(const std::shared_ptr<LoadedModule>& module, const PluginClass& cls)
{
    PluginEntry e;
    e.name = cls.name;
    e.cid = tuidText(cls.cid.bytes);
    OpenPlugin plugin;
    // On failure the message is already in e.error, and the entry goes back with just its name and
    // cid.
    if (!openInstance(module, cls, plugin, e.error)) return e;
    Steinberg_Vst_IComponent* c = plugin.session.component();
    Steinberg_Vst_IAudioProcessor* p = plugin.session.processor();
    e.buses = listBuses(c, p);
    e.can64 = canProcess64(p);
    Steinberg_Vst_IEditController* ec = plugin.session.controller();
    // Normalized values run from 0 to 1, so the texts at those two ends give the plain range next
    // to the default.
    for (const ParameterDescription& d : plugin.parameters)
        e.parameters.push_back({d, valueText(ec, d.id, d.defaultNormalized), valueText(ec, d.id, 0.0),
                                valueText(ec, d.id, 1.0), stepTexts(ec, d, kListedSteps)});
    // Latency and tail are asked of an active processor, as hosts do.
    e.prepared = plugin.session.prepare(48000.0, 1024, Steinberg_Vst_kRealtime);
    // A failed prepare does not make the entry an error: buses and parameters stay valid, and only
    // latency and tail are reported as unknown.
    if (e.prepared) {
        const PluginCall call("getLatencySamples or getTailSamples");
        e.latency = p->lpVtbl->getLatencySamples(p);
        e.tail = p->lpVtbl->getTailSamples(p);
    } else {
        e.prepareError = plugin.session.error();
    }
    return e;
}

// Gives an empty text, not null, for any other arrangement, so the caller can test its first
// character.
const char* arrangementName(Steinberg_Vst_SpeakerArrangement a)
{
    return a == Steinberg_Vst_kSpeakerM ? "mono" : a == Steinberg_Vst_kStereo ? "stereo" : "";
}

// The infinite tail is a reserved value, not a length, so it has to be caught before being printed
// as a number.
std::string tailText(Steinberg_uint32 tail)
{
    return tail == Steinberg_Vst_kInfiniteTail ? std::string("infinite") : std::to_string(tail) + " samples";
}

// Works only on the collected entries, so it makes no plug-in calls and prints each class under
// its index in the factory.
void printClasses(const std::vector<ClassEntry>& classes, std::ostream& out)
{
    out << "classes: " << classes.size() << "\n";
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const ClassEntry& k = classes[i];
        if (!k.known) {
            out << "  [" << i << "] (no class info)\n";
            continue;
        }
        out << "  [" << i << "] " << textOf(k.info.name) << "\n"
            << "      cid          " << tuidText(k.info.cid) << "\n"
            << "      category     " << textOf(k.info.category) << "\n"
            << "      cardinality  " << k.info.cardinality << "\n";
        if (k.hasInfo2)
            out << "      subcategories " << textOf(k.info2.subCategories) << "\n"
                << "      class flags  " << k.info2.classFlags << "\n"
                << "      version      " << textOf(k.info2.version) << "\n"
                << "      sdk version  " << textOf(k.info2.sdkVersion) << "\n";
    }
}

// Expects an entry that opened; runInfo filters out those with an error.
void printPlugin(const PluginEntry& e, std::ostream& out)
{
    out << "plug-in: " << e.name << "\n";
    for (Steinberg_int32 media : {Steinberg_Vst_kAudio, Steinberg_Vst_kEvent})
        for (Steinberg_int32 direction : {Steinberg_Vst_kInput, Steinberg_Vst_kOutput}) {
            // The entries form one flat list, so each of the four groups picks out its own. The
            // heading appears for an empty group too, with the count 0.
            std::vector<const BusEntry*> buses;
            for (const BusEntry& b : e.buses)
                if (b.media == media && b.direction == direction) buses.push_back(&b);
            out << (media == Steinberg_Vst_kAudio ? "audio " : "event ")
                << (direction == Steinberg_Vst_kInput ? "inputs: " : "outputs: ") << buses.size() << "\n";
            for (std::size_t i = 0; i < buses.size(); ++i) {
                const Steinberg_Vst_BusInfo& bus = buses[i]->info;
                out << "  [" << i << "] \"" << utf8FromUtf16(bus.name) << "\", " << bus.channelCount
                    << (bus.channelCount == 1 ? " channel" : " channels") << ", "
                    << (bus.busType == Steinberg_Vst_kMain ? "main" : "aux")
                    << ((bus.flags & Steinberg_Vst_kDefaultActive) ? ", active by default" : "");
                if (buses[i]->hasArrangement) {
                    const char* name = arrangementName(buses[i]->arrangement);
                    // The value is in hex, stereo as 0x3. std::dec must follow, because the stream
                    // keeps its base and would write the next numbers in hex.
                    out << ", arrangement 0x" << std::hex << buses[i]->arrangement << std::dec
                        << (*name ? std::string(" (") + name + ")" : "");
                }
                out << "\n";
            }
        }
    out << "sample sizes: 32-bit" << (e.can64 ? ", 64-bit" : "") << "\n";
    out << "parameters: " << e.parameters.size() << "\n";
    for (const ParameterEntry& pe : e.parameters) {
        const ParameterDescription& p = pe.p;
        const std::string units = p.units.empty() ? "" : " " + p.units;
        // A step count of 0 stands for a continuous parameter. Where step texts were collected
        // they follow in brackets.
        std::string steps = p.stepCount == 0 ? "continuous" : std::to_string(p.stepCount);
        if (!pe.stepTexts.empty()) steps += " (" + joined(pe.stepTexts, "") + ")";
        // The id is shown both ways, 255 as "255, 0xFF". The default gets 17 digits, enough to
        // identify a double exactly, and the precision then returns to the stream's default of 6.
        out << "  " << p.title << " (id " << p.id << ", 0x" << std::hex << std::uppercase << p.id << std::dec
            << std::nouppercase << ")\n"
            << "      short title  " << p.shortTitle << "\n"
            << "      units        " << (p.units.empty() ? "(none)" : p.units) << "\n"
            << "      default      " << pe.defaultText << units << " (normalized " << std::setprecision(17)
            << p.defaultNormalized << std::setprecision(6) << ")\n"
            << "      range        " << pe.minText << " to " << pe.maxText << units << "\n"
            << "      steps        " << steps << "\n"
            << "      flags        " << p.flags << " (" << joined(parameterFlags(p.flags), "none") << ")\n";
    }
    if (e.prepared)
        out << "latency: " << e.latency << " samples\ntail: " << tailText(e.tail) << "\n";
    else
        out << "latency and tail: unknown (" << e.prepareError << ")\n";
}

// The elements of an array have no key, hence the null. An empty list still writes the key with an
// empty array, so readers find it in any case.
void writeStrings(JsonWriter& json, const char* key, const std::vector<std::string>& items)
{
    json.beginArray(key);
    for (const std::string& s : items) json.value(nullptr, s);
    json.endArray();
}

void writePlugin(JsonWriter& json, const PluginEntry& e)
{
    json.beginObject().value("name", e.name).value("cid", e.cid);
    // A class that did not open becomes a short object with name, cid and error. The object must
    // be closed before returning, or the rest of the document would end up inside it.
    if (!e.error.empty()) {
        json.value("error", e.error).endObject();
        return;
    }
    json.beginArray("buses");
    for (const BusEntry& b : e.buses) {
        json.beginObject()
            .value("media", b.media == Steinberg_Vst_kAudio ? "audio" : "event")
            .value("direction", b.direction == Steinberg_Vst_kInput ? "input" : "output")
            .value("name", utf8FromUtf16(b.info.name))
            .value("channels", b.info.channelCount)
            .value("type", b.info.busType == Steinberg_Vst_kMain ? "main" : "aux")
            .value("defaultActive", (b.info.flags & Steinberg_Vst_kDefaultActive) != 0);
        // The key is left out when there is no arrangement, so a reader can tell that apart from
        // an arrangement of 0.
        if (b.hasArrangement) json.value("arrangement", static_cast<std::int64_t>(b.arrangement));
        json.endObject();
    }
    json.endArray();
    // 32 is always listed; 64 follows only if the processor accepted it.
    json.beginArray("sampleSizes").value(nullptr, 32);
    if (e.can64) json.value(nullptr, 64);
    json.endArray();
    json.beginArray("parameters");
    for (const ParameterEntry& pe : e.parameters) {
        const ParameterDescription& p = pe.p;
        json.beginObject()
            .value("id", static_cast<std::int64_t>(p.id))
            .value("title", p.title)
            .value("shortTitle", p.shortTitle)
            .value("units", p.units)
            .value("stepCount", p.stepCount)
            .value("defaultNormalized", p.defaultNormalized)
            .value("default", pe.defaultText)
            .value("min", pe.minText)
            .value("max", pe.maxText)
            .value("flags", p.flags);
        writeStrings(json, "flagNames", parameterFlags(p.flags));
        // Left out when no texts were collected; stepCount still tells how many steps there are.
        if (!pe.stepTexts.empty()) writeStrings(json, "steps", pe.stepTexts);
        json.endObject();
    }
    json.endArray();
    if (e.prepared) {
        json.value("latency", static_cast<std::int64_t>(e.latency));
        // "tail" is therefore either the text "infinite" or a number of samples, and readers must
        // expect both.
        if (e.tail == Steinberg_Vst_kInfiniteTail)
            json.value("tail", "infinite");
        else
            json.value("tail", static_cast<std::int64_t>(e.tail));
    } else {
        // Takes the place of latency and tail, so a reader can tell by the keys which case it has.
        json.value("prepareError", e.prepareError);
    }
    json.endObject();
}

void writeJson(const InfoOptions& o, const LoadedModule& module, const Steinberg_PFactoryInfo& factory,
               const std::vector<ClassEntry>& classes, const std::vector<PluginEntry>& plugins, std::ostream& out)
{
    JsonWriter json(out);
    json.beginObject().value("bundle", o.bundle).value("binary", module.binaryPath());
    json.beginObject("factory")
        .value("vendor", textOf(factory.vendor))
        .value("url", textOf(factory.url))
        .value("email", textOf(factory.email));
    writeStrings(json, "flags", factoryFlags(factory.flags));
    json.endObject();
    json.beginArray("classes");
    for (const ClassEntry& k : classes) {
        json.beginObject();
        // A class without info becomes an empty object, which keeps the array in step with the
        // factory's indices.
        if (k.known)
            json.value("name", textOf(k.info.name))
                .value("cid", tuidText(k.info.cid))
                .value("category", textOf(k.info.category))
                .value("cardinality", k.info.cardinality);
        if (k.hasInfo2)
            json.value("subcategories", textOf(k.info2.subCategories))
                .value("classFlags", static_cast<std::int64_t>(k.info2.classFlags))
                .value("version", textOf(k.info2.version))
                .value("sdkVersion", textOf(k.info2.sdkVersion));
        json.endObject();
    }
    json.endArray();
    json.beginArray("plugins");
    // Failed classes are included with their error, unlike in the text output, which skips them.
    for (const PluginEntry& e : plugins) writePlugin(json, e);
    json.endArray().endObject();
}

}  // namespace

int runInfo(const InfoOptions& o, std::ostream& out, std::ostream& err)
{
    // Declared first, so it watches until the module is gone.
    const CallWatchdog watchdog("info", o.timeout);
    // Shared by every instance opened below, so the bundle is loaded once however many classes it
    // has.
    std::shared_ptr<LoadedModule> module;
    std::string error;
    if (!openModule(o.bundle, module, error)) return reportError(err, "info", error);
    Steinberg_IPluginFactory3* f = module->factory();
    // Starts zeroed, so a factory that writes nothing leaves flags 0, which the text output shows
    // as "none".
    Steinberg_PFactoryInfo factory{};
    {
        // The inner block ends this guard right after the call, before listClasses sets up its
        // own.
        const PluginCall call("the factory's getFactoryInfo");
        f->lpVtbl->getFactoryInfo(f, &factory);
    }
    const std::vector<ClassEntry> classes = listClasses(f);

    // One class with --class, else every audio class.
    std::vector<PluginClass> chosen;
    if (!o.className.empty()) {
        PluginClass one;
        // A nonzero code is returned as it is; the message has already been written to err.
        if (int code = chooseClassOrReport(*module, o.className, "info", err, one); code != 0) return code;
        chosen.push_back(one);
    } else {
        chosen = audioClasses(f);
        // Without this an empty list would end in success with no plug-in described.
        if (chosen.empty()) return reportError(err, "info", "the plug-in offers no \"Audio Module Class\"");
    }
    std::vector<PluginEntry> plugins;
    // The classes are opened one after another, each closed before the next. All answers are in
    // before anything is printed.
    for (const PluginClass& c : chosen) plugins.push_back(describe(module, c));

    if (o.json) {
        writeJson(o, *module, factory, classes, plugins, out);
    } else {
        out << "bundle: " << o.bundle << "\n"
            << "binary: " << module->binaryPath() << "\n"
            << "vendor: " << textOf(factory.vendor) << "\n"
            << "url: " << textOf(factory.url) << "\n"
            << "e-mail: " << textOf(factory.email) << "\n"
            << "factory flags: " << joined(factoryFlags(factory.flags), "none") << "\n";
        printClasses(classes, out);
        // Classes that failed to open are passed over here and come up in the loop below.
        for (const PluginEntry& e : plugins)
            if (e.error.empty()) printPlugin(e, out);
    }
    // Runs after the output, so the classes that did open are still shown. Only the first failure
    // is reported on err, and a single one is enough to make the exit code nonzero.
    for (const PluginEntry& e : plugins)
        if (!e.error.empty()) return reportError(err, "info", e.name + ": " + e.error);
    return 0;
}

}  // namespace qvhost
