// The test plug-in's edit controller: the flavour's parameters, their
// texts, the processor's state taken up as normalized values, and the MIDI
// controllers mapped to parameters.
#include <cstring>

#include "abi/com.h"
#include "tests/stereo_fx/stereo_fx_classes.h"
#include "tests/stereo_fx/stereo_fx_parameters.h"
#include "tests/stereo_fx/stereo_fx_state.h"

namespace stereofx {

namespace {

// One record behind two interface pointers: the host holds the address of slot 0 or slot 1, and
// recordFromInterface leads from that address back to the record. createController sets no
// handler, so terminate and setComponentHandler count on allocateRecord giving zeroed memory.
struct Controller {
    const Steinberg_Vst_IEditControllerVtbl* editController;
    const Steinberg_Vst_IMidiMappingVtbl* midiMapping;
    Steinberg_uint32 refCount;
    const Flavour* flavour;
    Steinberg_Vst_IComponentHandler* handler;
    // Indexed by ParameterIndex, with a place even for parameters the class does not offer.
    double values[kParameterCount];  // normalized

    // The number is the slot that answers for the id. The edit controller's table begins with the
    // FUnknown and IPluginBase methods, so slot 0 serves all three.
    static constexpr qv::InterfaceRow interfaces[] = {
        {&Steinberg_FUnknown_iid, 0},
        {&Steinberg_IPluginBase_iid, 0},
        {&Steinberg_Vst_IEditController_iid, 0},
        {&Steinberg_Vst_IMidiMapping_iid, 1},
    };
};

// Only for methods reached through kVtbl; the MIDI mapping method comes in through slot 1 and
// needs its own conversion.
Controller* from(void* self) { return qv::recordFromInterface<Controller, 0>(self); }

// The flavour's parameters in order.
std::size_t listed(const Controller* c, Steinberg_int32 position)
{
    // Counts only offered rows, so a position is not an index: without a Delay, position 2 passes
    // over index 2 and gives Shape, index 3. A negative or too large position ends at
    // kParameterCount.
    std::size_t n = 0;
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        if (!offered(*c->flavour, i)) continue;
        if (static_cast<Steinberg_int32>(n++) == position) return i;
    }
    return kParameterCount;
}

// An id that exists but is not offered by the class gives kParameterCount, just like an unknown
// one.
std::size_t indexOf(const Controller* c, Steinberg_Vst_ParamID id) { return offeredIndexOf(*c->flavour, id); }

// Widens ASCII text. The field must hold 128 units: at most 127 characters are copied, then the
// terminator.
void copyText(char16_t* field, const char* text)
{
    std::size_t i = 0;
    for (; text[i] && i < 127; ++i) field[i] = static_cast<char16_t>(text[i]);
    field[i] = 0;
}

void setDefaults(Controller* c)
{
    for (std::size_t i = 0; i < kParameterCount; ++i) c->values[i] = parameterRow(i).defaultNormalized;
}

Steinberg_tresult SMTG_STDCALL initialize(void* self, Steinberg_FUnknown*)
{
    // Initializing again puts edited values back to their defaults.
    setDefaults(from(self));
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL terminate(void* self)
{
    Controller* c = from(self);
    // The pointer is cleared after the release, so a second terminate does not give the same
    // reference back twice.
    if (c->handler != nullptr) c->handler->lpVtbl->release(c->handler);
    c->handler = nullptr;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL setComponentState(void* self, Steinberg_IBStream* stream)
{
    Controller* c = from(self);
    Settings s;
    // Read into a local first, so an unreadable state leaves the values as they were.
    if (!readState(stream, s)) return Steinberg_kResultFalse;
    // The state holds plain settings. The loop stops before the mod wheel, which keeps its present
    // value.
    for (std::size_t i = 0; i < kStateParameterCount; ++i) c->values[i] = toNormalized(i, settingPlain(s, i));
    return Steinberg_kResultOk;
}

// The controller keeps nothing of its own.
Steinberg_tresult SMTG_STDCALL setState(void*, Steinberg_IBStream*) { return Steinberg_kResultOk; }
Steinberg_tresult SMTG_STDCALL getState(void*, Steinberg_IBStream*) { return Steinberg_kResultOk; }

Steinberg_int32 SMTG_STDCALL getParameterCount(void* self)
{
    Steinberg_int32 n = 0;
    // Must count the same rows that listed walks, so that positions 0 to n - 1 each find a
    // parameter: four where the class delays, three for the plain level.
    for (std::size_t i = 0; i < kParameterCount; ++i) n += offered(*from(self)->flavour, i);
    return n;
}

Steinberg_tresult SMTG_STDCALL getParameterInfo(void* self, Steinberg_int32 position, Steinberg_Vst_ParameterInfo* info)
{
    // The host asks by position; the row and the id come from the index behind it.
    const std::size_t i = listed(from(self), position);
    if (i == kParameterCount || info == nullptr) return Steinberg_kInvalidArgument;
    const ParameterRow& row = parameterRow(i);
    info->id = row.id;
    copyText(info->title, row.title);
    copyText(info->shortTitle, row.shortTitle);
    copyText(info->units, row.units);
    info->stepCount = row.stepCount;
    info->defaultNormalizedValue = row.defaultNormalized;
    info->unitId = Steinberg_Vst_kRootUnitId;
    info->flags = row.flags;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL getParamStringByValue(void* self, Steinberg_Vst_ParamID id, double normalized,
                                                     Steinberg_Vst_TChar* string)
{
    const std::size_t i = indexOf(from(self), id);
    if (i == kParameterCount || string == nullptr) return Steinberg_kInvalidArgument;
    char text[128];
    // toPlain snaps before the text is made: a Delay of 0.5 is step 4 of 8 and reads "200".
    valueText(i, toPlain(i, normalized), text, sizeof text);
    copyText(string, text);
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL getParamValueByString(void* self, Steinberg_Vst_ParamID id, Steinberg_Vst_TChar* string,
                                                     double* normalized)
{
    const std::size_t i = indexOf(from(self), id);
    if (i == kParameterCount || string == nullptr || normalized == nullptr) return Steinberg_kInvalidArgument;
    char text[128];
    std::size_t n = 0;
    for (; string[n] && n < 127; ++n) {
        // Cutting such a unit down to a char could turn it into another character, so the text is
        // refused instead.
        if (string[n] > 127) return Steinberg_kResultFalse;
        text[n] = static_cast<char>(string[n]);
    }
    text[n] = 0;
    double plain = 0;
    // The value comes back snapped: "230" for the Delay becomes 250 ms, which is 0.625 normalized.
    if (!parseText(i, text, plain)) return Steinberg_kResultFalse;
    *normalized = toNormalized(i, plain);
    return Steinberg_kResultOk;
}

// A class whose plain values are the normalized ones still shows the
// parameters' own units in their texts.
double SMTG_STDCALL normalizedParamToPlain(void* self, Steinberg_Vst_ParamID id, double normalized)
{
    const Controller* c = from(self);
    const std::size_t i = indexOf(c, id);
    // An unknown id hands the value back unchanged, as this call has no way to report an error.
    // For Level, 0.5 gives 100, or 0.5 where plainIsNormalized is set.
    return i == kParameterCount || c->flavour->plainIsNormalized ? normalized : toPlain(i, normalized);
}

double SMTG_STDCALL plainParamToNormalized(void* self, Steinberg_Vst_ParamID id, double plain)
{
    const Controller* c = from(self);
    const std::size_t i = indexOf(c, id);
    // The inverse must branch on the same conditions as normalizedParamToPlain, or a round trip
    // would change the value.
    return i == kParameterCount || c->flavour->plainIsNormalized ? plain : toNormalized(i, plain);
}

double SMTG_STDCALL getParamNormalized(void* self, Steinberg_Vst_ParamID id)
{
    Controller* c = from(self);
    const std::size_t i = indexOf(c, id);
    return i == kParameterCount ? 0.0 : c->values[i];
}

Steinberg_tresult SMTG_STDCALL setParamNormalized(void* self, Steinberg_Vst_ParamID id, double value)
{
    Controller* c = from(self);
    const std::size_t i = indexOf(c, id);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (i == kParameterCount || !(value >= 0.0 && value <= 1.0)) return Steinberg_kInvalidArgument;
    // Kept as given, without snapping: a Delay set to 0.6 reads back as 0.6.
    c->values[i] = value;
    return Steinberg_kResultOk;
}

Steinberg_tresult SMTG_STDCALL setComponentHandler(void* self, Steinberg_Vst_IComponentHandler* handler)
{
    Controller* c = from(self);
    // The new reference is taken before the old one is released; otherwise setting the same
    // handler again could drop its last reference. Null just clears the handler.
    if (handler != nullptr) handler->lpVtbl->addRef(handler);
    if (c->handler != nullptr) c->handler->lpVtbl->release(c->handler);
    c->handler = handler;
    return Steinberg_kResultOk;
}

// Null tells the host that there is no editor.
Steinberg_IPlugView* SMTG_STDCALL createView(void*, Steinberg_FIDString) { return nullptr; }

Steinberg_tresult SMTG_STDCALL getMidiControllerAssignment(void* self, Steinberg_int32 busIndex, Steinberg_int16,
                                                           Steinberg_Vst_CtrlNumber number, Steinberg_Vst_ParamID* id)
{
    // Called through the second interface pointer, hence slot 1. The MIDI channel is ignored, so
    // the mapping is the same on every channel, and a refusal leaves *id untouched.
    const Controller* c = qv::recordFromInterface<Controller, 1>(self);
    if (!c->flavour->midiMapped || busIndex != 0 || number != kModWheelController || id == nullptr)
        return Steinberg_kResultFalse;
    *id = parameterRow(kModWheel).id;
    return Steinberg_kResultTrue;
}

using Entries = qv::ComEntries<Controller, 0>;
using MidiEntries = qv::ComEntries<Controller, 1>;

// One constant table serves all controllers. constinit has it ready before any run-time
// initialization.
constinit const Steinberg_Vst_IEditControllerVtbl kVtbl = {
    .queryInterface = Entries::queryInterface,
    .addRef = Entries::addRef,
    .release = Entries::release,
    .initialize = initialize,
    .terminate = terminate,
    .setComponentState = setComponentState,
    .setState = setState,
    .getState = getState,
    .getParameterCount = getParameterCount,
    .getParameterInfo = getParameterInfo,
    .getParamStringByValue = getParamStringByValue,
    .getParamValueByString = getParamValueByString,
    .normalizedParamToPlain = normalizedParamToPlain,
    .plainParamToNormalized = plainParamToNormalized,
    .getParamNormalized = getParamNormalized,
    .setParamNormalized = setParamNormalized,
    .setComponentHandler = setComponentHandler,
    .createView = createView,
};

constinit const Steinberg_Vst_IMidiMappingVtbl kMidiVtbl = {
    .queryInterface = MidiEntries::queryInterface,
    .addRef = MidiEntries::addRef,
    .release = MidiEntries::release,
    .getMidiControllerAssignment = getMidiControllerAssignment,
};

}  // namespace

// The caller owns the one reference the object starts with. The pointer is also the address of
// slot 0, which lets createInstance use it as an FUnknown. The flavour is kept by address and must
// outlive the object.
void* createController(const Flavour& flavour)
{
    Controller* c = qv::allocateRecord<Controller>();
    if (c == nullptr) return nullptr;
    c->editController = &kVtbl;
    c->midiMapping = &kMidiVtbl;
    c->refCount = 1;
    c->flavour = &flavour;
    setDefaults(c);
    return c;
}

}  // namespace stereofx
