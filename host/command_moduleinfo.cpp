// qvhost moduleinfo: the bundle's moduleinfo.json, written from what its
// factory reports, so hosts can learn the classes without loading it.
#include <algorithm>
#include <sstream>
#include <vector>

#include "host/command_support.h"
#include "host/commands.h"
#include "host/output_file.h"
#include "host/result_text.h"
#include "host/utf16.h"

namespace qvhost {

namespace {

// A JSON string; the texts here are plain, but a quote or control
// character must not break the file.
std::string quoted(const std::string& text)
{
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    // The bytes are taken as unsigned, so those of UTF-8 sequences are 128 or more and not
    // negative. As negative numbers they would pass the test for control characters and index hex
    // out of range.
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

// The bool parameter turns any nonzero mask result into true, so callers can pass flags & bit
// directly.
std::string boolText(bool value) { return value ? "true" : "false"; }

// The folder name without its ".vst3".
std::string bundleName(std::string path)
{
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // Trailing separators are gone by now, so "out/Foo.vst3/" is cut to "Foo.vst3" here and to
    // "Foo" below.
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The length must exceed 5, so a folder named just ".vst3" keeps its name. The comparison is
    // case-sensitive: "Foo.VST3" stays whole.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);
    return name;
}

// A class without a vendor of its own has the factory's, as hosts read it.
void writeClass(const Steinberg_PClassInfoW& info, const std::string& factoryVendor, std::ostream& out)
{
    const std::string vendor = utf8FromUtf16(info.vendor);
    out << "    {\n"
        << "      \"CID\": " << quoted(tuidText(info.cid)) << ",\n"
        << "      \"Category\": " << quoted(textOf(info.category)) << ",\n"
        << "      \"Name\": " << quoted(utf8FromUtf16(info.name)) << ",\n"
        << "      \"Vendor\": " << quoted(vendor.empty() ? factoryVendor : vendor) << ",\n"
        << "      \"Version\": " << quoted(utf8FromUtf16(info.version)) << ",\n"
        << "      \"SDKVersion\": " << quoted(utf8FromUtf16(info.sdkVersion)) << ",\n";
    // The subcategories come as one text split at '|': "Fx|Modulation" becomes two array entries.
    // With an empty text the whole key is left out. The comma after the last entry, here and in
    // the other lists, is JSON5 syntax, which a strict JSON parser rejects.
    const std::string subCategories = textOf(info.subCategories);
    if (!subCategories.empty()) {
        out << "      \"Sub Categories\": [\n";
        std::istringstream parts(subCategories);
        for (std::string part; std::getline(parts, part, '|');) out << "        " << quoted(part) << ",\n";
        out << "      ],\n";
    }
    out << "      \"Class Flags\": " << info.classFlags << ",\n"
        << "      \"Cardinality\": " << info.cardinality << ",\n"
        << "      \"Snapshots\": [\n      ],\n"
        << "    },\n";
}

}  // namespace

int runModuleInfo(const ModuleInfoOptions& options, std::ostream& out, std::ostream& err)
{
    LoadedModule module;
    if (!module.open(options.bundle)) return reportError(err, "moduleinfo", module.error());
    Steinberg_IPluginFactory3* f = module.factory();
    Steinberg_PFactoryInfo factory{};
    // Unlike the info command, this one stops without factory info, as the file would otherwise
    // carry empty vendor fields.
    if (f->lpVtbl->getFactoryInfo(f, &factory) != Steinberg_kResultOk)
        return reportError(err, "moduleinfo", "the factory gives no factory info");

    // A negative count is raised to 0 first; cast directly it would become an enormous size.
    std::vector<Steinberg_PClassInfoW> classes(static_cast<std::size_t>(std::max(0, f->lpVtbl->countClasses(f))));
    // Every class is read before anything is written, so one failing class ends the command with
    // no output at all.
    for (std::size_t i = 0; i < classes.size(); ++i)
        if (f->lpVtbl->getClassInfoUnicode(f, static_cast<Steinberg_int32>(i), &classes[i]) != Steinberg_kResultOk)
            return reportError(err, "moduleinfo", "the factory gives no class info for class " + std::to_string(i));
    // The module's version is its classes' version unless one is given.
    std::string version = options.version;
    // The first class speaks for all of them; with no classes and no given version the text stays
    // empty.
    if (version.empty() && !classes.empty()) version = utf8FromUtf16(classes[0].version);

    // Built in memory, so the output file is created only once the whole text is known.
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
    for (const Steinberg_PClassInfoW& info : classes) writeClass(info, textOf(factory.vendor), json);
    json << "  ],\n}";

    if (options.output.empty()) {
        out << json.str() << "\n";
        return 0;
    }
    OutputFile file;
    const std::string text = json.str();
    // The chain stops at the first step that fails, so commit runs only after a complete write and
    // the error belongs to the step that failed.
    if (!file.create(options.output) || !file.write(text.data(), text.size()) || !file.commit())
        return reportError(err, "moduleinfo", file.error());
    return 0;
}

}  // namespace qvhost
