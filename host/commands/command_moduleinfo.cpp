// qvhost moduleinfo: the bundle's moduleinfo.json, written from what its
// factory reports, so hosts can learn the classes without loading it.
#include <sstream>
#include <vector>

#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "host/formats/output_file.h"
#include "host/text/result_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

// A JSON string; the texts here are plain, but a quote or control
// character must not break the file.
std::string quoted(const std::string& text)
{
    // The loop runs over unsigned bytes, so UTF-8 bytes from 0x80 up are not mistaken for control
    // characters and pass through unchanged.
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The callers pass a masked flag word, which converts to bool here, so a mask result of 16 reads
// "true" just as 1 would.
std::string boolText(bool value) { return value ? "true" : "false"; }

// The folder name without its ".vst3".
std::string bundleName(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // Trailing separators are already gone, otherwise the text after the last one would be empty.
    // "/plugins/Gain.vst3/" is cut to "/plugins/Gain.vst3", and the part after the last slash is
    // "Gain.vst3".
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The comparison is case-sensitive, and the length must exceed 5, so a folder called just
    // ".vst3" keeps its name instead of ending up with none.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return name;
}

// One class as moduleinfo.json lists it, from whichever class info the
// factory gives: the Unicode one (IPluginFactory3) or the 8-bit one (2).
struct ClassEntry {
    // The order of these members matters: entryOf fills the struct by position, so a member added
    // or moved here needs the same change there.
    std::string cid, category, name, vendor, version, sdkVersion, subCategories;
    Steinberg_uint32 classFlags = 0;
    Steinberg_int32 cardinality = 0;
};

// Both class infos use the same field names, so one body serves both. The text parameter converts
// the fields whose character type differs between them, UTF-16 in one and 8-bit in the other. The
// category and sub-categories are 8-bit in both and go straight through textOf.
template <typename Info, typename Text>
ClassEntry entryOf(const Info& info, Text text)
{
    return {tuidText(info.cid),    textOf(info.category),      text(info.name), text(info.vendor), text(info.version),
            text(info.sdkVersion), textOf(info.subCategories), info.classFlags, info.cardinality};
}

// The classes in factory order; false with error.
bool readClasses(Steinberg_IPluginFactory3* f, std::vector<ClassEntry>& classes, std::string& error)
{
    // At most one of these two pointers is set, because version 2 is asked for only when version 3
    // is refused. That leaves a single reference to release at the end, and none on the early
    // return below.
    void* v3 = nullptr;
    void* v2 = nullptr;
    const bool unicode = f->lpVtbl->queryInterface(f, Steinberg_IPluginFactory3_iid.bytes, &v3) == Steinberg_kResultOk;
    const bool info2 =
        unicode || f->lpVtbl->queryInterface(f, Steinberg_IPluginFactory2_iid.bytes, &v2) == Steinberg_kResultOk;
    if (!info2) {
        error = "the factory gives no extended class infos (neither IPluginFactory2 nor 3)";
        return false;
    }
    // The version 2 table is the start of the version 3 one: only its slots
    // are called through a version 2 pointer.
    auto* factory = static_cast<Steinberg_IPluginFactory3*>(unicode ? v3 : v2);
    // A count of zero skips the loop and still succeeds, with an empty list.
    const Steinberg_int32 count = factory->lpVtbl->countClasses(factory);
    // The first class that fails sets the error and so ends the loop. Entries read before it stay
    // in the vector, so a caller must look at the result before using them.
    for (Steinberg_int32 i = 0; i < count && error.empty(); ++i) {
        Steinberg_tresult r = Steinberg_kResultFalse;
        if (unicode) {
            // The struct is zeroed for each class, so a field the plug-in leaves alone reads as
            // empty or 0 and never holds the previous class's text.
            Steinberg_PClassInfoW info{};
            r = factory->lpVtbl->getClassInfoUnicode(factory, i, &info);
            if (r == Steinberg_kResultOk)
                classes.push_back(entryOf(info, [](const auto& field) { return utf8FromUtf16(field); }));
        } else {
            Steinberg_PClassInfo2 info{};
            r = factory->lpVtbl->getClassInfo2(factory, i, &info);
            if (r == Steinberg_kResultOk)
                classes.push_back(entryOf(info, [](const auto& field) { return textOf(field); }));
        }
        if (r != Steinberg_kResultOk) error = "the factory gives no class info for class " + std::to_string(i);
    }
    // Failures in the loop fall through to this point instead of returning, so the reference taken
    // by queryInterface is given back on success and on error alike.
    factory->lpVtbl->release(factory);
    return error.empty();
}

// A class without a vendor of its own has the factory's, as hosts read it.
void writeClass(const ClassEntry& c, const std::string& factoryVendor, std::ostream& out)
{
    // Every member and list element ends with a comma, the last one included. JSON5 permits this,
    // and it spares the code from tracking which element comes last.
    out << "    {\n"
        << "      \"CID\": " << quoted(c.cid) << ",\n"
        << "      \"Category\": " << quoted(c.category) << ",\n"
        << "      \"Name\": " << quoted(c.name) << ",\n"
        << "      \"Vendor\": " << quoted(c.vendor.empty() ? factoryVendor : c.vendor) << ",\n"
        << "      \"Version\": " << quoted(c.version) << ",\n"
        << "      \"SDKVersion\": " << quoted(c.sdkVersion) << ",\n";
    // A class without sub-categories gets no such key at all, rather than an empty list.
    if (!c.subCategories.empty()) {
        out << "      \"Sub Categories\": [\n";
        std::istringstream parts(c.subCategories);
        // The text is split at each bar: "Fx|Delay" gives the two elements "Fx" and "Delay". A bar
        // at the very end adds no empty element, but two in a row do.
        for (std::string part; std::getline(parts, part, '|');) out << "        " << quoted(part) << ",\n";
        out << "      ],\n";
    }
    out << "      \"Class Flags\": " << c.classFlags << ",\n"
        << "      \"Cardinality\": " << c.cardinality << ",\n"
        << "      \"Snapshots\": [\n      ],\n"
        << "    },\n";
}

}  // namespace

// Everything is read from the factory before any output begins, so a plug-in that fails to answer
// leaves neither a partial text on the stream nor a file.
int runModuleInfo(const ModuleInfoOptions& options, std::ostream& out, std::ostream& err)
{
    LoadedModule module;
    if (!module.open(options.bundle)) return reportError(err, "moduleinfo", module.error());
    Steinberg_IPluginFactory3* f = module.factory();
    Steinberg_PFactoryInfo factory{};
    if (f->lpVtbl->getFactoryInfo(f, &factory) != Steinberg_kResultOk)
        return reportError(err, "moduleinfo", "the factory gives no factory info");

    std::vector<ClassEntry> classes;
    std::string error;
    if (!readClasses(f, classes, error)) return reportError(err, "moduleinfo", error);
    // The module's version is its classes' version unless one is given.
    std::string version = options.version;
    // The first class in factory order decides. With no classes and no version given, the version
    // is written as an empty string.
    if (version.empty() && !classes.empty()) version = classes[0].version;

    std::ostringstream json;
    json << "{\n"
         << "  \"Name\": " << quoted(bundleName(options.bundle)) << ",\n"
         << "  \"Version\": " << quoted(version) << ",\n"
         << "  \"Factory Info\": {\n"
         << "    \"Vendor\": " << quoted(textOf(factory.vendor)) << ",\n"
         << "    \"URL\": " << quoted(textOf(factory.url)) << ",\n"
         << "    \"E-Mail\": " << quoted(textOf(factory.email)) << ",\n"
         << "    \"Flags\": {\n"
         << "      \"Unicode\": " << boolText(factory.flags & Steinberg_PFactoryInfo_kUnicode) << ",\n"
         << "      \"Classes Discardable\": " << boolText(factory.flags & Steinberg_PFactoryInfo_kClassesDiscardable)
         << ",\n"
         << "      \"Component Non Discardable\": "
         << boolText(factory.flags & Steinberg_PFactoryInfo_kComponentNonDiscardable) << ",\n"
         << "    },\n"
         << "  },\n"
         << "  \"Classes\": [\n";
    // The factory's vendor is handed to each class as its fallback. Classes with a vendor of their
    // own ignore it.
    for (const ClassEntry& c : classes) writeClass(c, textOf(factory.vendor), json);
    json << "  ],\n}";

    // Without an output path the text goes to the stream with a newline added; the file gets the
    // same text without that newline.
    if (options.output.empty()) {
        out << json.str() << "\n";
        return 0;
    }
    OutputFile file;
    const std::string text = json.str();
    // The steps run in this order and stop at the first that fails, so commit is reached only once
    // the whole text has been written.
    if (!file.create(options.output) || !file.write(text.data(), text.size()) || !file.commit())
        return reportError(err, "moduleinfo", file.error());
    return 0;
}

}  // namespace qvhost
