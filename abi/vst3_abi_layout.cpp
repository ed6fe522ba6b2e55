// Compile-time checks of every record of our interface header: a size, an
// alignment or a field offset that drifts from the published layout, or an
// identifier in the wrong byte order, stops the build.
#include <cstddef>
#include <type_traits>

#include "vst3_abi.h"

// The standard-layout assertion comes first because offsetof is only guaranteed for such types,
// and the field checks below rely on it. The last assertion has no semicolon, so each use supplies
// it.
#define QV_CHECK_RECORD(T, size, align)                \
    static_assert(std::is_standard_layout_v<T>, #T);   \
    static_assert(sizeof(T) == (size), "size of " #T); \
    static_assert(alignof(T) == (align), "alignment of " #T)
// The message names the record and the field, so a failed build points at the member that moved.
#define QV_CHECK_FIELD(T, field, offset) static_assert(offsetof(T, field) == (offset), #T "::" #field)

// Only char arrays precede flags, and they end at 64 + 256 + 128 = 448, already a multiple of 4.
// No padding is needed and the total is 452.
QV_CHECK_RECORD(Steinberg_PFactoryInfo, 452, 4);
QV_CHECK_FIELD(Steinberg_PFactoryInfo, vendor, 0);
QV_CHECK_FIELD(Steinberg_PFactoryInfo, url, 64);
QV_CHECK_FIELD(Steinberg_PFactoryInfo, email, 320);
QV_CHECK_FIELD(Steinberg_PFactoryInfo, flags, 448);

QV_CHECK_RECORD(Steinberg_PClassInfo, 116, 4);
QV_CHECK_FIELD(Steinberg_PClassInfo, cid, 0);
QV_CHECK_FIELD(Steinberg_PClassInfo, cardinality, 16);
QV_CHECK_FIELD(Steinberg_PClassInfo, category, 20);
QV_CHECK_FIELD(Steinberg_PClassInfo, name, 52);

// The first 116 bytes repeat Steinberg_PClassInfo field for field. The added part starts with
// classFlags at 116, and the four texts after it end at 120 + 128 + 3 * 64 = 440.
QV_CHECK_RECORD(Steinberg_PClassInfo2, 440, 4);
QV_CHECK_FIELD(Steinberg_PClassInfo2, cid, 0);
QV_CHECK_FIELD(Steinberg_PClassInfo2, cardinality, 16);
QV_CHECK_FIELD(Steinberg_PClassInfo2, category, 20);
QV_CHECK_FIELD(Steinberg_PClassInfo2, name, 52);
QV_CHECK_FIELD(Steinberg_PClassInfo2, classFlags, 116);
QV_CHECK_FIELD(Steinberg_PClassInfo2, subCategories, 120);
QV_CHECK_FIELD(Steinberg_PClassInfo2, vendor, 248);
QV_CHECK_FIELD(Steinberg_PClassInfo2, version, 312);
QV_CHECK_FIELD(Steinberg_PClassInfo2, sdkVersion, 376);

// Only name, vendor, version and sdkVersion are UTF-16 here; category and subCategories stay
// 8-bit. The 64 units of name take 128 bytes, so classFlags moves from 116 to 52 + 128 = 180.
QV_CHECK_RECORD(Steinberg_PClassInfoW, 696, 4);
QV_CHECK_FIELD(Steinberg_PClassInfoW, cid, 0);
QV_CHECK_FIELD(Steinberg_PClassInfoW, cardinality, 16);
QV_CHECK_FIELD(Steinberg_PClassInfoW, category, 20);
QV_CHECK_FIELD(Steinberg_PClassInfoW, name, 52);
QV_CHECK_FIELD(Steinberg_PClassInfoW, classFlags, 180);
QV_CHECK_FIELD(Steinberg_PClassInfoW, subCategories, 184);
QV_CHECK_FIELD(Steinberg_PClassInfoW, vendor, 312);
QV_CHECK_FIELD(Steinberg_PClassInfoW, version, 440);
QV_CHECK_FIELD(Steinberg_PClassInfoW, sdkVersion, 568);

// A String128 is 128 two-byte units, or 256 bytes, which puts busType at 12 + 256 = 268.
QV_CHECK_RECORD(Steinberg_Vst_BusInfo, 276, 4);
QV_CHECK_FIELD(Steinberg_Vst_BusInfo, mediaType, 0);
QV_CHECK_FIELD(Steinberg_Vst_BusInfo, direction, 4);
QV_CHECK_FIELD(Steinberg_Vst_BusInfo, channelCount, 8);
QV_CHECK_FIELD(Steinberg_Vst_BusInfo, name, 12);
QV_CHECK_FIELD(Steinberg_Vst_BusInfo, busType, 268);
QV_CHECK_FIELD(Steinberg_Vst_BusInfo, flags, 272);

QV_CHECK_RECORD(Steinberg_Vst_RoutingInfo, 12, 4);
QV_CHECK_FIELD(Steinberg_Vst_RoutingInfo, mediaType, 0);
QV_CHECK_FIELD(Steinberg_Vst_RoutingInfo, busIndex, 4);
QV_CHECK_FIELD(Steinberg_Vst_RoutingInfo, channel, 8);

// Three 256-byte strings after the id end at 4 + 768 = 772. With stepCount in the next four bytes
// the double lands on 776, a multiple of 8, so the record has no padding.
QV_CHECK_RECORD(Steinberg_Vst_ParameterInfo, 792, 8);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, id, 0);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, title, 4);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, shortTitle, 260);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, units, 516);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, stepCount, 772);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, defaultNormalizedValue, 776);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, unitId, 784);
QV_CHECK_FIELD(Steinberg_Vst_ParameterInfo, flags, 788);

// Three 32-bit fields end at 12, and the double needs a multiple of 8, so bytes 12 to 15 are
// padding.
QV_CHECK_RECORD(Steinberg_Vst_ProcessSetup, 24, 8);
QV_CHECK_FIELD(Steinberg_Vst_ProcessSetup, processMode, 0);
QV_CHECK_FIELD(Steinberg_Vst_ProcessSetup, symbolicSampleSize, 4);
QV_CHECK_FIELD(Steinberg_Vst_ProcessSetup, maxSamplesPerBlock, 8);
QV_CHECK_FIELD(Steinberg_Vst_ProcessSetup, sampleRate, 16);

// Four padding bytes follow numChannels to align the 64-bit silenceFlags. Both channel pointers
// are expected at 16 because they are members of one union; symbolicSampleSize in the process data
// tells which one applies.
QV_CHECK_RECORD(Steinberg_Vst_AudioBusBuffers, 24, 8);
QV_CHECK_FIELD(Steinberg_Vst_AudioBusBuffers, numChannels, 0);
QV_CHECK_FIELD(Steinberg_Vst_AudioBusBuffers, silenceFlags, 8);
QV_CHECK_FIELD(Steinberg_Vst_AudioBusBuffers, channelBuffers32, 16);
QV_CHECK_FIELD(Steinberg_Vst_AudioBusBuffers, channelBuffers64, 16);

// Five 32-bit fields end at 20 and the first pointer is aligned up to 24; seven 8-byte pointers
// then reach 80. These numbers hold for 64-bit pointers only: with 4-byte pointers inputs would
// sit at 20 and the build would stop.
QV_CHECK_RECORD(Steinberg_Vst_ProcessData, 80, 8);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, processMode, 0);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, symbolicSampleSize, 4);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, numSamples, 8);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, numInputs, 12);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, numOutputs, 16);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, inputs, 24);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, outputs, 32);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, inputParameterChanges, 40);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, outputParameterChanges, 48);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, inputEvents, 56);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, outputEvents, 64);
QV_CHECK_FIELD(Steinberg_Vst_ProcessData, processContext, 72);

// Function tables: one pointer a slot, in declaration order.
#define QV_CHECK_SLOTS(Vtbl, slots) static_assert(sizeof(Vtbl) == (slots) * sizeof(void*), #Vtbl)
// Each count includes the three FUnknown slots, so IPluginFactory3 is 3 + 7 = 10. Adding or
// removing an entry changes the size and fails here.
QV_CHECK_SLOTS(Steinberg_FUnknownVtbl, 3);
QV_CHECK_SLOTS(Steinberg_IPluginFactory3Vtbl, 10);
QV_CHECK_SLOTS(Steinberg_Vst_IComponentVtbl, 14);
QV_CHECK_SLOTS(Steinberg_Vst_IAudioProcessorVtbl, 11);
QV_CHECK_SLOTS(Steinberg_Vst_IProcessContextRequirementsVtbl, 4);
QV_CHECK_SLOTS(Steinberg_Vst_IEditControllerVtbl, 18);
QV_CHECK_SLOTS(Steinberg_Vst_IMidiMappingVtbl, 4);
QV_CHECK_SLOTS(Steinberg_Vst_IComponentHandlerVtbl, 7);
QV_CHECK_SLOTS(Steinberg_IBStreamVtbl, 7);
QV_CHECK_SLOTS(Steinberg_Vst_IParamValueQueueVtbl, 7);
QV_CHECK_SLOTS(Steinberg_Vst_IParameterChangesVtbl, 6);
// A table keeps its size when two entries trade places, so chosen entries are also pinned by
// index. Indexes count from 0 with queryInterface: createInstance follows three FUnknown slots and
// three factory entries, which makes it 6.
static_assert(offsetof(Steinberg_IPluginFactory3Vtbl, createInstance) == 6 * sizeof(void*));
static_assert(offsetof(Steinberg_IPluginFactory3Vtbl, setHostContext) == 9 * sizeof(void*));
static_assert(offsetof(Steinberg_Vst_IComponentVtbl, getState) == 13 * sizeof(void*));
static_assert(offsetof(Steinberg_Vst_IAudioProcessorVtbl, process) == 9 * sizeof(void*));
static_assert(offsetof(Steinberg_Vst_IEditControllerVtbl, createView) == 17 * sizeof(void*));
static_assert(offsetof(Steinberg_IBStreamVtbl, tell) == 6 * sizeof(void*));
static_assert(offsetof(Steinberg_Vst_IParamValueQueueVtbl, getPoint) == 5 * sizeof(void*));

// Identifier byte order: IComponent in both orders, FUnknown the same in both.
constexpr bool sameBytes(const QvTuid& id, const unsigned char (&expected)[16])
{
    // The cast matters where plain char is signed: a stored 0xE8 would read as -24 and never equal
    // the expected 232.
    for (int i = 0; i < 16; ++i)
        if (static_cast<unsigned char>(id.bytes[i]) != expected[i]) return false;
    return true;
}
// The expected bytes are spelled out instead of computed, so the check does not depend on
// kQvTuidComIndex, the table that qvTuidFromText uses.
constexpr unsigned char kIComponentText[16] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                               0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
// The group E831FF31 becomes 31 FF 31 E8, F2D5 becomes D5 F2 and 4301 becomes 01 43. The last
// eight bytes keep their text order.
constexpr unsigned char kIComponentCom[16] = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                                              0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
// Reordering touches only the first eight bytes, which are all zero here, so one array serves both
// orders.
constexpr unsigned char kFUnknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
// The order is passed explicitly, so both conversions are checked on every platform, whichever one
// its identifiers use.
static_assert(sameBytes(qvTuidFromText("E831FF31-F2D5-4301-928E-BBEE25697802", QvTuidOrder::text), kIComponentText));
static_assert(sameBytes(qvTuidFromText("E831FF31-F2D5-4301-928E-BBEE25697802", QvTuidOrder::com), kIComponentCom));
static_assert(sameBytes(qvTuidFromText("00000000-0000-0000-C000-000000000046", QvTuidOrder::text), kFUnknown));
static_assert(sameBytes(qvTuidFromText("00000000-0000-0000-C000-000000000046", QvTuidOrder::com), kFUnknown));
#if QV_COM_COMPATIBLE
// This identifier was made without an order argument, so the assertion covers the default chosen
// through kQvPlatformTuidOrder.
static_assert(sameBytes(Steinberg_Vst_IComponent_iid, kIComponentCom));
#else
static_assert(sameBytes(Steinberg_Vst_IComponent_iid, kIComponentText));
#endif

// Result codes: the COM values on Windows, small numbers elsewhere.
constexpr std::uint32_t codeBits(Steinberg_tresult r) { return static_cast<std::uint32_t>(r); }
#if QV_COM_COMPATIBLE
// These codes are negative as signed 32-bit values. Converting them back to unsigned works modulo
// 2^32 and restores the written bit pattern, so both sides compare as unsigned.
static_assert(codeBits(Steinberg_kNoInterface) == 0x80004002u);
static_assert(codeBits(Steinberg_kInvalidArgument) == 0x80070057u);
static_assert(codeBits(Steinberg_kNotImplemented) == 0x80004001u);
static_assert(codeBits(Steinberg_kOutOfMemory) == 0x8007000Eu);
#else
static_assert(Steinberg_kNoInterface == -1 && Steinberg_kInvalidArgument == 2);
static_assert(Steinberg_kNotImplemented == 3 && Steinberg_kOutOfMemory == 6);
#endif
// These three are the same on both platforms, hence outside the conditional. A sign test cannot
// replace a comparison with kResultOk: kResultFalse is positive everywhere, and outside Windows so
// are the error codes 2 to 6.
static_assert(Steinberg_kResultOk == 0 && Steinberg_kResultTrue == 0 && Steinberg_kResultFalse == 1);
