// qvhost preset save / show: .vstpreset files as DAWs keep them, written
// from the plug-in's own state and shown chunk by chunk.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/session/block_renderer.h"
#include "host/commands/command_support.h"
#include "host/commands/commands.h"
#include "host/session/interrupt.h"
#include "host/session/memory_stream.h"
#include "host/text/message_text.h"
#include "host/formats/output_file.h"
#include "host/commands/preset_load.h"
#include "host/text/result_text.h"
#include "host/text/utf16.h"

namespace qvhost {

namespace {

// These two serve only the short run that delivers --set values: one block of 32 samples, about
// 0.67 ms at this rate.
constexpr double kSaveSampleRate = 48000;
constexpr std::int32_t kSaveBlock = 32;

// --set values reach the processor as a DAW sends a knob's move: as points
// of one process call (here on silence); the state is taken after it.
std::string sendSettings(const PresetSaveOptions& o, OpenPlugin& plugin)
{
    // The result is an error text, and an empty one means success, as in the other helpers here
    // that return a string. Without settings the processor is not run at all, so its state is
    // saved just as it was opened or loaded.
    if (o.settings.empty()) return {};
    AutomationSchedule schedule;
    std::string error;
    if (!scheduleSettings(o.settings, plugin, schedule, error)) return error;
    PluginSession& session = plugin.session;
    if (!session.prepare(kSaveSampleRate, kSaveBlock)) return session.error();
    // The silence is exactly one block long, which makes this a single process call. The rendered
    // audio is dropped, since the run is there to deliver the points.
    renderMono(session, std::vector<float>(kSaveBlock, 0.0f), kSaveBlock, &schedule);
    // Processing is ended before the caller asks for the state, which pairs this with the prepare
    // call above.
    session.unprepare();
    return {};
}

// The class's sub-categories, which hosts store as the preset's category.
std::string classCategory(Steinberg_IPluginFactory3* f, const QvTuid& cid)
{
    // A class for which no extended info can be had yields an empty category instead of an error,
    // so the preset can still be saved.
    const std::optional<Steinberg_PClassInfo2> info = classInfo2(f, cid);
    return info ? textOf(info->subCategories) : std::string();
}

// A name given by the user wins. Otherwise the file name without its last extension is used:
// "out/Warm Pad.vstpreset" gives "Warm Pad", and "a.b.vstpreset" gives "a.b".
std::string presetName(const PresetSaveOptions& o)
{
    if (!o.name.empty()) return o.name;
    return std::filesystem::path(o.output).stem().string();
}

// Processor state as 'Comp'; the controller's as 'Cont' (empty when it
// keeps none, as hosts write it); the meta information as 'Info'.
std::string collectContent(const PresetSaveOptions& o, OpenPlugin& plugin, PresetContent& content)
{
    PluginSession& session = plugin.session;
    // The processor's state comes first, then the controller is synchronised, and only then is the
    // controller asked for its own state. Keep this order, so that the controller's part is not
    // taken from before the sync.
    const auto state = session.saveState();
    if (!state) return "the processor gives no state";
    content.component = *state;
    if (!session.syncController()) return session.error();
    Steinberg_Vst_IEditController* controller = session.controller();
    MemoryStream own;
    const Steinberg_tresult r = controller->lpVtbl->getState(controller, own.stream());
    // "Not implemented" is the one failure code that is accepted, since a controller may have
    // nothing of its own to keep. Any other code abandons the preset.
    if (r == Steinberg_kResultOk)
        content.controller = own.bytes;
    else if (r == Steinberg_kNotImplemented)
        content.controller = std::vector<unsigned char>();
    else
        return "the controller gives no state: " + resultText(r);
    content.classIdText = tuidText(plugin.pluginClass.cid.bytes);
    content.info = presetInfoXml({{"MediaType", "VstPreset"},
                                  {"PlugInName", session.className()},
                                  {"PlugInCategory", classCategory(plugin.module->factory(), plugin.pluginClass.cid)},
                                  {"Name", presetName(o)}});
    return {};
}

// Loads the optional starting state, then applies the settings on top, then collects and writes.
// Because of that order a --set value overrides the same parameter in the --state-in file. The
// byte count is set only on success, so the caller must not use it after an error text.
std::string savePreset(const PresetSaveOptions& o, const std::shared_ptr<LoadedModule>& module,
                       const PluginClass& pluginClass, std::size_t& written)
{
    // Refused before anything is opened, because the output would otherwise replace the very file
    // the state is read from.
    if (!o.stateIn.empty() && sameFile(o.stateIn, o.output)) return "output " + o.output + " is the --state-in file";
    std::string stateBytes;
    std::string error;
    // The state file is read before the plug-in instance is made, so an unreadable one fails
    // early.
    if (!o.stateIn.empty() && !readStateFile(o.stateIn, stateBytes, error)) return error;
    OpenPlugin plugin;
    if (!openInstance(module, pluginClass, plugin, error)) return error;
    if (!o.stateIn.empty() &&
        !plugin.session.loadState(std::vector<unsigned char>(stateBytes.begin(), stateBytes.end())))
        return "--state-in " + o.stateIn + ": " + plugin.session.error();
    if (std::string why = sendSettings(o, plugin); !why.empty()) return why;
    PresetContent content;
    if (std::string why = collectContent(o, plugin, content); !why.empty()) return why;
    const std::vector<unsigned char> bytes = writePreset(content);
    OutputFile file;
    // Writing is finished first and committing kept apart, which leaves a point in between where
    // an interrupt can still call the output off.
    if (!file.create(o.output) || !file.write(bytes.data(), bytes.size()) || !file.finish()) return file.error();
    // An interrupt noted at any time during the work above is acted on here, the last moment
    // before the commit.
    if (interrupted()) return "interrupted; no output written";
    if (!file.commit()) return file.error();
    written = bytes.size();
    return {};
}

// A chunk id as text, unprintable bytes as \xNN.
std::string printableId(const std::string& id)
{
    std::string out;
    for (const unsigned char c : id) {
        // The range covers printable ASCII from space to tilde; a backslash lies within it and is
        // not doubled.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // An escape takes four characters and the terminator, so 8 bytes suffice. The byte is
            // unsigned, so 0xE9 prints as \xE9 without sign extension.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out;
}

// The comparison is exact, case included. A chunk with another id is still listed by printPreset,
// just with the last text here.
const char* chunkMeaning(const std::string& id)
{
    if (id == "Comp") return "processor state";
    if (id == "Cont") return "controller state";
    if (id == "Info") return "meta information";
    if (id == "Prog") return "program data";
    return "unknown, ignored";
}

void printPreset(const std::string& path, const PresetFile& preset, std::ostream& out)
{
    out << "file: " << printable(path) << " (" << preset.bytes.size() << " bytes)\n"
        << "format version: " << preset.version << "\n"
        << "class id: " << preset.classIdText << "\n"
        << "chunks: " << preset.chunks.size() << ", list at offset " << preset.listOffset << "\n";
    for (const PresetChunk& c : preset.chunks) {
        out << "  \"" << printableId(c.id) << "\" offset " << c.offset << ", " << c.size
            << (c.size == 1 ? " byte: " : " bytes: ") << chunkMeaning(c.id);
        // Only the two state chunks have their bytes shown, and an empty one, such as that of a
        // controller without state, ends after its description.
        if (c.id == "Comp" || c.id == "Cont")
            if (c.size > 0) out << ", " << hexBytes(preset.data(c), 32);
        out << "\n";
    }
    // Three outcomes are told apart: without the chunk there is no info line at all, a chunk that
    // yields no attributes is marked as such, and otherwise each attribute gets a line.
    if (const PresetChunk* info = preset.find("Info")) {
        const std::vector<unsigned char> xml = preset.data(*info);
        const PresetAttributes attributes = presetInfoAttributes(std::string(xml.begin(), xml.end()));
        out << "info:" << (attributes.empty() ? " (no attributes)" : "") << "\n";
        // Both the id and the value come out of the file, so both pass through printable before
        // they reach the terminal.
        for (const auto& [id, value] : attributes) out << "  " << printable(id) << ": " << printable(value) << "\n";
    }
}

// The values the controller shows once the preset is applied.
void printParameters(OpenPlugin& plugin, std::ostream& out)
{
    Steinberg_Vst_IEditController* c = plugin.session.controller();
    out << "plug-in: " << printable(plugin.session.className()) << " (the preset loads)\n"
        << "parameters:\n";
    for (const ParameterDescription& p : plugin.parameters) {
        const double normalized = c->lpVtbl->getParamNormalized(c, p.id);
        // The plug-in's own text, and the value with the digits a 32-bit float holds.
        char plain[32];
        // Seven significant digits hide the noise of a float widened to double: 0.1 stored as a
        // float is 0.100000001490116 as a double and prints as 0.1.
        std::snprintf(plain, sizeof plain, "%.7g", c->lpVtbl->normalizedParamToPlain(c, p.id, normalized));
        out << "  " << printable(p.title) << ": " << printable(valueText(c, p.id, normalized))
            << printable(p.units.empty() ? "" : " " + p.units) << " (plain value " << plain << ")\n";
    }
}

}  // namespace

int runPresetSave(const PresetSaveOptions& o, std::ostream& out, std::ostream& err)
{
    const char* cmd = "preset save";
    // Installed before the module is opened, so an interrupt during loading or rendering is also
    // seen by the check ahead of the commit in savePreset.
    catchInterrupts(cmd);
    std::shared_ptr<LoadedModule> module;
    PluginClass chosen;
    if (int code = openModuleAndClass(o.bundle, o.className, cmd, err, module, chosen); code != 0) return code;
    std::ostream& told = reachesDescriptor(o.output, 1) ? err : out;  // never into the preset's stream
    // Filled in by savePreset and read only after it has reported success.
    std::size_t written = 0;
    if (std::string why = savePreset(o, module, chosen, written); !why.empty()) return reportError(err, cmd, why);
    told << "saved preset " << printable(quotedValue(presetName(o))) << " (" << written << " bytes) to "
         << printable(o.output) << "\n";
    return 0;
}

int runPresetShow(const PresetShowOptions& o, std::ostream& out, std::ostream& err)
{
    const char* cmd = "preset show";
    PresetFile preset;
    std::string error;
    if (!readPresetFile(o.file, preset, error)) return reportError(err, cmd, error);
    // The file's contents are printed before the plug-in is touched, so the listing appears even
    // when the bundle then fails to open or refuses the preset.
    printPreset(o.file, preset, out);
    // The bundle is optional; without one the command ends successfully after the listing.
    if (o.bundle.empty()) return 0;
    std::shared_ptr<LoadedModule> module;
    PluginClass chosen;
    if (int code = openModuleAndClass(o.bundle, o.className, cmd, err, module, chosen); code != 0) return code;
    OpenPlugin plugin;
    if (!openInstance(module, chosen, plugin, error)) return reportError(err, cmd, error);
    // A preset the plug-in refuses ends the command here, so the "the preset loads" line in
    // printParameters appears only when it was really applied.
    if (!applyPreset(plugin, preset, error)) return reportError(err, cmd, o.file + ": " + error);
    printParameters(plugin, out);
    return 0;
}

}  // namespace qvhost
