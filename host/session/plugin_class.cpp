/*
 * Lists the classes a module's factory reports, keeps those in the audio category and picks the
 * one a command asks for. chooseAudioClass builds on audioClasses and matches the selector against
 * identifier and name, turning its failures into messages that list the choices. The PClassInfo2
 * lookups are a separate path that goes through a second interface queried from the same factory.
 * Factory calls run under a PluginCall mark, so a hang or crash can be put down to the call by
 * name.
 */
#include "host/session/plugin_class.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "host/session/plugin_call.h"
#include "host/text/ascii_case.h"
#include "host/text/message_text.h"
#include "host/text/result_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

constexpr const char* kAudioModuleClass = "Audio Module Class";

// "{dbb69834-0703-...}" -> "DBB698340703..."; empty when it is no identifier.
std::string cidDigits(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '-' || c == '{' || c == '}') continue;
        // One foreign character rules out an identifier: "Delay" stops at the l, while "Face" is
        // all hex and fails on its length below.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return {};
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out.size() == 32 ? out : std::string();
}

}  // namespace

std::vector<PluginClass> audioClasses(Steinberg_IPluginFactory3* factory)
{
    std::vector<PluginClass> classes;
    if (factory == nullptr) return classes;
    const PluginCall call("the factory's countClasses or getClassInfo");
    const Steinberg_int32 count = factory->lpVtbl->countClasses(factory);
    // A negative count gives no rounds. Classes that refuse or have another category are skipped,
    // so a position in the result is not the factory's index.
    for (Steinberg_int32 i = 0; i < count; ++i) {
        Steinberg_PClassInfo info{};
        if (factory->lpVtbl->getClassInfo(factory, i, &info) != Steinberg_kResultOk) continue;
        if (textOf(info.category) != kAudioModuleClass) continue;
        PluginClass c;
        c.factory = factory;
        std::memcpy(c.cid.bytes, info.cid, sizeof c.cid.bytes);
        c.name = textOf(info.name);
        classes.push_back(std::move(c));
    }
    return classes;
}

// Unlike audioClasses this needs a factory that is not null, and it keeps the factory's indices: a
// refusing class leaves an empty entry.
std::vector<std::optional<Steinberg_PClassInfo2>> classInfos2(Steinberg_IPluginFactory3* factory)
{
    std::vector<std::optional<Steinberg_PClassInfo2>> infos;
    const PluginCall call("the factory's getClassInfo2");
    void* answer = nullptr;
    if (factory->lpVtbl->queryInterface(factory, Steinberg_IPluginFactory2_iid.bytes, &answer) != Steinberg_kResultOk ||
        answer == nullptr)
        return infos;
    // The IPluginFactory3 table begins with the entries of IPluginFactory2, so this cast holds as
    // long as no later entry is called through f2.
    auto* f2 = static_cast<Steinberg_IPluginFactory3*>(answer);
    infos.resize(static_cast<std::size_t>(std::max(f2->lpVtbl->countClasses(f2), 0)));
    for (std::size_t i = 0; i < infos.size(); ++i) {
        Steinberg_PClassInfo2 info{};
        if (f2->lpVtbl->getClassInfo2(f2, static_cast<Steinberg_int32>(i), &info) == Steinberg_kResultOk)
            infos[i] = info;
    }
    // Gives back the reference that queryInterface added; the infos are copies and outlive it.
    f2->lpVtbl->release(f2);
    return infos;
}

std::optional<Steinberg_PClassInfo2> classInfo2(Steinberg_IPluginFactory3* factory, const QvTuid& cid)
{
    for (const std::optional<Steinberg_PClassInfo2>& info : classInfos2(factory))
        if (info && qvTuidEquals(info->cid, cid)) return info;
    return std::nullopt;
}

std::string classList(const std::vector<PluginClass>& classes)
{
    std::vector<std::string> names;
    for (const PluginClass& c : classes) names.push_back(c.name + " (" + tuidText(c.cid.bytes) + ")");
    return joined(names);
}

bool chooseAudioClass(Steinberg_IPluginFactory3* factory, const std::string& selector, PluginClass& chosen,
                      std::string& error, bool* usage)
{
    const std::vector<PluginClass> classes = audioClasses(factory);
    // Set before the first return, so the later failures, which concern the selector, report true
    // as well.
    if (usage != nullptr) *usage = !classes.empty();
    if (classes.empty()) {
        error = "the plug-in offers no \"Audio Module Class\"";
        return false;
    }
    if (selector.empty()) {
        if (classes.size() == 1) {
            chosen = classes[0];
            return true;
        }
        error = "the module offers " + std::to_string(classes.size()) +
                " audio classes; choose one with --class NAME or --class CID: " + classList(classes);
        return false;
    }
    // Empty for a selector that is no identifier, which then can match by name only. The first
    // match in the factory's order wins.
    const std::string digits = cidDigits(selector);
    for (const PluginClass& c : classes)
        if ((!digits.empty() && digits == tuidText(c.cid.bytes)) || lowered(c.name) == lowered(selector)) {
            chosen = c;
            return true;
        }
    error =
        "--class " + selector + ": no audio class of this name or identifier; the module offers " + classList(classes);
    return false;
}

}  // namespace qvhost
