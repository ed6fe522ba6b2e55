/*
 * Reads a whole preset into memory, then hands its chunks to an open plug-in, stopping at the
 * first refusal. The class is compared before any state is passed on, so a mismatch leaves the
 * plug-in untouched. A later refusal does not undo the chunks already accepted, so the instance
 * should not be used after applyPreset returns false.
 */
#include "host/commands/preset_load.h"

#include "host/session/memory_stream.h"
#include "host/formats/output_file.h"
#include "host/text/result_text.h"

namespace qvhost {

namespace {

constexpr std::size_t kMaxPresetBytes = 16 << 20;  // far above any plug-in state a preset carries

// A plug-in that keeps no state of its own may leave these calls out, so "not implemented" passes.
// Any other result, kResultFalse included, is a refusal.
bool accepted(Steinberg_tresult r) { return r == Steinberg_kResultOk || r == Steinberg_kNotImplemented; }

// The class check compares the 16 values, so letter case does not matter.
std::string classMismatch(const PluginClass& plugin, const PresetFile& preset)
{
    char id[16];
    if (classIdFromText(preset.classIdText, id) && qvTuidEquals(id, plugin.cid)) return {};
    std::string why = "the preset is for class " + preset.classIdText + ", not " + plugin.name + " (" +
                      tuidText(plugin.cid.bytes) + ")";
    // The second reading, in the other byte order, only adds an explanation to the message; a
    // preset that matches this way is still refused.
    const QvTuidOrder other = kQvPlatformTuidOrder == QvTuidOrder::com ? QvTuidOrder::text : QvTuidOrder::com;
    if (classIdFromText(preset.classIdText, id, other) && qvTuidEquals(id, plugin.cid))
        why += "; its class id text has the bytes of a Windows identifier in memory order, which no host loads";
    return why;
}

}  // namespace

bool readPresetFile(const std::string& path, PresetFile& preset, std::string& error)
{
    std::string content;
    if (!readSmallFile(path, kMaxPresetBytes, "a .vstpreset file", content, error)) return false;
    if (!readPreset(std::vector<unsigned char>(content.begin(), content.end()), preset, error)) {
        // readPreset is given bytes and no path, so the file's name is added here.
        error = path + ": " + error;
        return false;
    }
    return true;
}

bool applyPreset(OpenPlugin& plugin, const PresetFile& preset, std::string& error)
{
    if (error = classMismatch(plugin.pluginClass, preset); !error.empty()) return false;
    PluginSession& session = plugin.session;
    // The preset must hold a "Comp" chunk, since the result of find is used unchecked; "Cont"
    // below is optional.
    const std::vector<unsigned char> component = preset.data(*preset.find("Comp"));
    MemoryStream forProcessor(component);
    if (Steinberg_tresult r = session.component()->lpVtbl->setState(session.component(), forProcessor.stream());
        !accepted(r)) {
        error = "the processor refuses the preset's \"Comp\" state (" + std::to_string(component.size()) +
                " bytes): " + resultText(r);
        return false;
    }
    Steinberg_Vst_IEditController* controller = session.controller();
    // The processor may have read the first stream to its end, so the controller gets a new one
    // that starts at the first byte.
    MemoryStream forController(component);
    if (Steinberg_tresult r = controller->lpVtbl->setComponentState(controller, forController.stream()); !accepted(r)) {
        error = "the controller refuses the preset's \"Comp\" state: " + resultText(r);
        return false;
    }
    // The controller's own state goes last, so it is laid over what the controller took from the
    // component state.
    if (const PresetChunk* own = preset.find("Cont")) {
        MemoryStream controllerState(preset.data(*own));
        if (Steinberg_tresult r = controller->lpVtbl->setState(controller, controllerState.stream()); !accepted(r)) {
            error = "the controller refuses the preset's \"Cont\" state: " + resultText(r);
            return false;
        }
    }
    return true;
}

}  // namespace qvhost
