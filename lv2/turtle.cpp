/*
 * Builds the texts of an LV2 bundle in memory and leaves writing them to the caller.
 * bundleTurtle() makes the manifest, then the plug-in's file, then one file per factory preset,
 * and gives up on the first table entry that cannot be described. The files refer to each other by
 * URI, file name and port symbol, so each of these comes from one shared helper or constant. Port
 * numbers, ranges and defaults come from the parameter tables that the running plug-in uses too.
 */
#include "lv2/turtle.h"

#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <charconv>
#include <cstdint>

#include "lv2/lv2_plugin_uri.h"
#include "lv2/lv2_ports.h"
#include "params/parameters.h"
#include "params/product_texts.h"
#include "presets/factory_presets.h"

namespace qvlv2 {

namespace {

// The manifest points to this name and bundleTurtle() returns the file under it; both read it here
// so that the link holds.
constexpr std::string_view kPluginFile = "qv_vibrato_fx.ttl";
const std::string kUri = dataLv2PluginUri.data();

// The unit names of the parameter tables and their LV2 units.
struct UnitName {
    std::u16string_view table;
    const char* uri;
};
// A unit used in the parameter tables needs an entry here, or controlPort() fails and no bundle is
// made.
constexpr UnitName kUnits[] = {
    {u"Hz", LV2_UNITS__hz},
    {u"semi", LV2_UNITS__semitone12TET},
};

// A preset's value for each parameter, by parameter id.
struct PresetField {
    Steinberg_Vst_ParamID id;
    double qvpresets::FactoryPreset::*value;
};
// presetFile() writes just the parameters listed here; one without an entry is left out of the
// preset files.
constexpr PresetField kPresetFields[] = {
    {kRateParamId, &qvpresets::FactoryPreset::rate},
    {kAmountParamId, &qvpresets::FactoryPreset::amount},
};

// The manifest and the preset files use just the first three prefixes; the plug-in's file needs
// the others for its project, unit and port property terms.
std::string prefixes(bool withPluginTerms)
{
    std::string text = "@prefix lv2: <" LV2_CORE_PREFIX
                       "> .\n"
                       "@prefix pset: <" LV2_PRESETS_PREFIX
                       "> .\n"
                       "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n";
    if (withPluginTerms)
        text +=
            "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
            "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
            "@prefix pprops: <" LV2_PORT_PROPS_PREFIX
            "> .\n"
            "@prefix units: <" LV2_UNITS_PREFIX "> .\n";
    return text + "\n";
}

// Keeps the low byte of each unit, so the text must be plain ASCII and end with a 0 unit.
std::string ascii(const char16_t* text)
{
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The shortest text that reads back as the same double, in Turtle's decimal
// or double form.
std::string number(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer always suffices and
    // the error code need not be read.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string out(text, end);
    // A bare 5 would be an integer in Turtle; it becomes 5.0, while 0.25 and 1e+20 stay as they
    // are.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// What a user types for a parameter: its title in lower case, other
// characters as underscores.
std::string symbolOf(const Steinberg_Vst_ParameterInfo& info)
{
    // "Mod Rate" becomes mod_rate. Preset files name their ports by this symbol, so changing a
    // title or this rule also changes what saved references must match.
    std::string symbol;
    for (const char c : ascii(info.title)) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        symbol += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : letter ? c : '_';
    }
    return symbol;
}

const Steinberg_Vst_ParameterInfo& infoOfData(std::size_t dataIndex)
{
    // Data order and info order may differ; the record's index leads from one to the other.
    return parameterInfo[parameterInData[dataIndex].index];
}

// "Slow Wide" becomes slow-wide. The result serves as both file name and end of the URI, so preset
// names must still differ after this change and hold only characters that fit both.
std::string presetSlug(const qvpresets::FactoryPreset& preset)
{
    std::string slug;
    for (const char* c = preset.name; *c != 0; ++c)
        slug += (*c >= 'A' && *c <= 'Z') ? static_cast<char>(*c - 'A' + 'a') : *c == ' ' ? '-' : *c;
    return slug;
}

std::string presetUri(const qvpresets::FactoryPreset& preset) { return kUri + "/preset/" + presetSlug(preset); }

std::optional<std::string> controlPort(std::size_t dataIndex, std::string& error)
{
    const parameterData& data = parameterInData[dataIndex];
    const Steinberg_Vst_ParameterInfo& info = infoOfData(dataIndex);
    const char* unit = nullptr;
    // Compares whole unit texts, case included. A parameter with an empty unit matches nothing
    // here and is reported as an error.
    for (const UnitName& u : kUnits)
        if (u.table == info.units) unit = u.uri;
    if (unit == nullptr) {
        error = "no LV2 unit for \"" + ascii(info.units) + "\" of " + ascii(info.title);
        return std::nullopt;
    }
    std::string port = "[\n        a lv2:InputPort , lv2:ControlPort ;\n";
    // Audio ports take 0 and 1, so data index 0 becomes port 2. lv2ConnectPort() subtracts the
    // same offset, which keeps the description and the running code in step.
    port += "        lv2:index " + std::to_string(kLv2FirstControlPort + dataIndex) + " ;\n";
    port += "        lv2:symbol " + quoted(symbolOf(info)) + " ;\n";
    port += "        lv2:name " + quoted(ascii(info.title)) + " ;\n";
    port += "        lv2:shortName " + quoted(ascii(info.shortTitle)) + " ;\n";
    port += "        lv2:default " + number(data.def) + " ;\n";
    port += "        lv2:minimum " + number(data.min) + " ;\n";
    port += "        lv2:maximum " + number(data.max) + " ;\n";
    port += "        units:unit <" + std::string(unit) + ">";
    std::vector<std::string> properties;
    // A parameter flagged both two-state and integer is described as toggled only.
    if (data.flags & kParameterTwoState)
        properties.push_back("lv2:toggled");
    else if (data.flags & kParameterInteger)
        properties.push_back("lv2:integer");
    if (data.flags & kParameterExponential) properties.push_back("pprops:logarithmic");
    if ((info.flags & Steinberg_Vst_kCanAutomate) == 0) properties.push_back("pprops:notAutomatic");
    // The first property opens the statement and later ones join it with commas; with no property
    // the statement is left out altogether.
    for (std::size_t i = 0; i < properties.size(); ++i)
        port += (i == 0 ? " ;\n        lv2:portProperty " : " , ") + properties[i];
    return port + "\n    ]";
}

std::optional<std::string> pluginFile(std::string& error)
{
    std::string text = prefixes(true);
    text += "<" + kUri + ">\n";
    text += "    a lv2:Plugin , lv2:ModulatorPlugin , doap:Project ;\n";
    text += "    doap:name " + quoted(dataProductName) + " ;\n";
    text +=
        "    rdfs:comment \"A mono vibrato: the signal read back from a delay line whose delay swings along a sine.\" "
        ";\n";
    text += "    doap:maintainer [\n        foaf:name " + quoted(dataVendor) + " ;\n";
    text += "        foaf:homepage <" + std::string(dataVendorUrl) + "> ;\n";
    text += "        foaf:mbox <mailto:" + std::string(dataVendorEmail) + ">\n    ] ;\n";
    text += "    lv2:optionalFeature lv2:hardRTCapable ;\n";
    text += "    lv2:port ";
    // Separators go before the items. The control ports below always start with a comma, which
    // relies on at least one audio port having been written.
    bool first = true;
    for (const lv2AudioPort& audio : lv2AudioPorts) {
        text += first ? "" : " , ";
        first = false;
        text +=
            "[\n        a lv2:AudioPort , " + std::string(audio.input ? "lv2:InputPort" : "lv2:OutputPort") + " ;\n";
        text += "        lv2:index " + std::to_string(audio.index) + " ;\n";
        text += "        lv2:symbol " + quoted(audio.symbol) + " ;\n";
        text += "        lv2:name " + quoted(audio.name) + "\n    ]";
    }
    for (std::size_t k = 0; k < kParameterCount; ++k) {
        const auto port = controlPort(k, error);
        // controlPort() has already put the reason in error; the partly built text is dropped.
        if (!port) return std::nullopt;
        text += " , " + *port;
    }
    return text + " .\n";
}

std::optional<std::string> presetFile(const qvpresets::FactoryPreset& preset, std::string& error)
{
    std::string text = prefixes(false);
    text += "<" + presetUri(preset) + ">\n";
    text += "    a pset:Preset ;\n";
    text += "    lv2:appliesTo <" + kUri + "> ;\n";
    text += "    rdfs:label " + quoted(preset.name) + " ;\n";
    text += "    lv2:port ";
    for (std::size_t i = 0; i < std::size(kPresetFields); ++i) {
        const PresetField& field = kPresetFields[i];
        const parameterData* data = parameterDataOfId(field.id);
        const double value = preset.*field.value;
        // The null test must come first, as the range is read through the pointer. Written as a
        // negated "inside" test, it also refuses a NaN, for which both comparisons are false.
        if (data == nullptr || !(value >= data->min && value <= data->max)) {
            error = std::string("preset \"") + preset.name + "\": a value outside its parameter's range";
            return std::nullopt;
        }
        text += i == 0 ? "" : " , ";
        text += "[\n        lv2:symbol " + quoted(symbolOf(parameterInfo[data->index])) + " ;\n";
        text += "        pset:value " + number(value) + "\n    ]";
    }
    return text + " .\n";
}

// Lists the plug-in and each preset with a link to the file that holds the rest. The binary's name
// goes between the angle brackets unescaped, so it must be valid there as a relative reference.
std::string manifestFile(std::string_view binary)
{
    std::string text = prefixes(false);
    text += "<" + kUri + ">\n    a lv2:Plugin ;\n";
    text += "    lv2:binary <" + std::string(binary) + "> ;\n";
    text += "    rdfs:seeAlso <" + std::string(kPluginFile) + "> .\n";
    for (const qvpresets::FactoryPreset& preset : qvpresets::factoryPresets()) {
        text += "\n<" + presetUri(preset) + ">\n    a pset:Preset ;\n";
        text += "    lv2:appliesTo <" + kUri + "> ;\n";
        text += "    rdfs:seeAlso <" + presetSlug(preset) + ".ttl> .\n";
    }
    return text;
}

}  // namespace

std::optional<std::vector<TurtleFile>> bundleTurtle(std::string_view binary, std::string& error)
{
    std::vector<TurtleFile> files;
    files.push_back({"manifest.ttl", manifestFile(binary)});
    // All or nothing: a failure here or in a later preset discards the files already collected, so
    // the caller never gets a partial bundle.
    const auto plugin = pluginFile(error);
    if (!plugin) return std::nullopt;
    files.push_back({std::string(kPluginFile), *plugin});
    for (const qvpresets::FactoryPreset& preset : qvpresets::factoryPresets()) {
        const auto text = presetFile(preset, error);
        if (!text) return std::nullopt;
        files.push_back({presetSlug(preset) + ".ttl", *text});
    }
    return files;
}

}  // namespace qvlv2
