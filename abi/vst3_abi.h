// Our own C binary interface of VST 3 (SDK 3.7.12), written from the published
// facts: basic types, result codes, identifiers, records and function tables.
// Plugin and hosts (the command-line host, the tests) share this one header.
// Threads: [main] the host's main (UI) thread, [audio] the process call, [any] any host thread; [locked] lock held.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Calling convention and platform byte order
// ---------------------------------------------------------------------------

#if defined(_WIN32) && !defined(_WIN64)
#define SMTG_STDCALL __stdcall
#else
#define SMTG_STDCALL
#endif

#if defined(_WIN32)
#define QV_COM_COMPATIBLE 1
#else
#define QV_COM_COMPATIBLE 0
#endif

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------

using Steinberg_int8 = char;
using Steinberg_uint8 = std::uint8_t;
using Steinberg_int16 = std::int16_t;
using Steinberg_uint16 = std::uint16_t;
using Steinberg_int32 = std::int32_t;
using Steinberg_uint32 = std::uint32_t;
using Steinberg_int64 = std::int64_t;
using Steinberg_uint64 = std::uint64_t;
using Steinberg_TSize = std::int64_t;
using Steinberg_tresult = std::int32_t;
using Steinberg_TBool = std::uint8_t;
using Steinberg_char8 = char;
using Steinberg_char16 = char16_t;
using Steinberg_FIDString = const char*;
using Steinberg_TUID = char[16];

using Steinberg_Vst_TChar = char16_t;
using Steinberg_Vst_String128 = char16_t[128];
using Steinberg_Vst_ParamID = std::uint32_t;
using Steinberg_Vst_ParamValue = double;
using Steinberg_Vst_SampleRate = double;
using Steinberg_Vst_Sample32 = float;
using Steinberg_Vst_Sample64 = double;
using Steinberg_Vst_SpeakerArrangement = std::uint64_t;
using Steinberg_Vst_MediaType = std::int32_t;
using Steinberg_Vst_BusDirection = std::int32_t;
using Steinberg_Vst_BusType = std::int32_t;
using Steinberg_Vst_IoMode = std::int32_t;
using Steinberg_Vst_UnitID = std::int32_t;
using Steinberg_Vst_CtrlNumber = std::int16_t;

// ---------------------------------------------------------------------------
// Result codes (COM values on Windows)
// ---------------------------------------------------------------------------

#if QV_COM_COMPATIBLE
inline constexpr Steinberg_tresult Steinberg_kNoInterface = static_cast<Steinberg_tresult>(0x80004002u);
inline constexpr Steinberg_tresult Steinberg_kResultOk = 0;
inline constexpr Steinberg_tresult Steinberg_kResultTrue = 0;
inline constexpr Steinberg_tresult Steinberg_kResultFalse = 1;
inline constexpr Steinberg_tresult Steinberg_kInvalidArgument = static_cast<Steinberg_tresult>(0x80070057u);
inline constexpr Steinberg_tresult Steinberg_kNotImplemented = static_cast<Steinberg_tresult>(0x80004001u);
inline constexpr Steinberg_tresult Steinberg_kInternalError = static_cast<Steinberg_tresult>(0x80004005u);
inline constexpr Steinberg_tresult Steinberg_kNotInitialized = static_cast<Steinberg_tresult>(0x8000FFFFu);
inline constexpr Steinberg_tresult Steinberg_kOutOfMemory = static_cast<Steinberg_tresult>(0x8007000Eu);
#else
inline constexpr Steinberg_tresult Steinberg_kNoInterface = -1;
inline constexpr Steinberg_tresult Steinberg_kResultOk = 0;
inline constexpr Steinberg_tresult Steinberg_kResultTrue = 0;
inline constexpr Steinberg_tresult Steinberg_kResultFalse = 1;
inline constexpr Steinberg_tresult Steinberg_kInvalidArgument = 2;
inline constexpr Steinberg_tresult Steinberg_kNotImplemented = 3;
inline constexpr Steinberg_tresult Steinberg_kInternalError = 4;
inline constexpr Steinberg_tresult Steinberg_kNotInitialized = 5;
inline constexpr Steinberg_tresult Steinberg_kOutOfMemory = 6;
#endif

// ---------------------------------------------------------------------------
// Identifiers: 16 bytes made at compile time from GUID text
// ---------------------------------------------------------------------------

// One identifier as it lies in memory. Arguments typed `const Steinberg_TUID`
// decay to `const char*`; `bytes` is what gets compared or copied.
struct QvTuid {
    char bytes[16];
};

enum class QvTuidOrder { text, com };

inline constexpr QvTuidOrder kQvPlatformTuidOrder = QV_COM_COMPATIBLE ? QvTuidOrder::com : QvTuidOrder::text;

// Byte i in COM order is byte kQvTuidComIndex[i] in text order: the first
// group as little-endian 32 bits, the next two as 16 bits. Its own inverse.
inline constexpr int kQvTuidComIndex[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

namespace qv_abi_detail {
// Not constexpr: reaching it while making an identifier is a compile error.
void badGuidText();

consteval int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    badGuidText();
    return 0;
}
}  // namespace qv_abi_detail

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in the given byte order.
consteval QvTuid qvTuidFromText(const char (&text)[37], QvTuidOrder order = kQvPlatformTuidOrder)
{
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') qv_abi_detail::badGuidText();
    unsigned char plain[16] = {};
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        if (text[i] == '-') continue;
        const int hi = qv_abi_detail::hexDigit(text[i]);
        const int lo = qv_abi_detail::hexDigit(text[i + 1]);
        plain[n++] = static_cast<unsigned char>(hi * 16 + lo);
        ++i;
    }
    if (n != 16) qv_abi_detail::badGuidText();
    QvTuid id{};
    for (int i = 0; i < 16; ++i) {
        const unsigned char b = order == QvTuidOrder::com ? plain[kQvTuidComIndex[i]] : plain[i];
        id.bytes[i] = static_cast<char>(b);
    }
    return id;
}

constexpr bool qvTuidEquals(const char* a, const QvTuid& b)
{
    for (int i = 0; i < 16; ++i)
        if (a[i] != b.bytes[i]) return false;
    return true;
}

inline constexpr QvTuid Steinberg_FUnknown_iid = qvTuidFromText("00000000-0000-0000-C000-000000000046");
inline constexpr QvTuid Steinberg_IPluginBase_iid = qvTuidFromText("22888DDB-156E-45AE-8358-B34808190625");
inline constexpr QvTuid Steinberg_IPluginFactory_iid = qvTuidFromText("7A4D811C-5211-4A1F-AED9-D2EE0B43BF9F");
inline constexpr QvTuid Steinberg_IPluginFactory2_iid = qvTuidFromText("0007B650-F24B-4C0B-A464-EDB9F00B2ABB");
inline constexpr QvTuid Steinberg_IPluginFactory3_iid = qvTuidFromText("4555A2AB-C123-4E57-9B12-291036878931");
inline constexpr QvTuid Steinberg_Vst_IComponent_iid = qvTuidFromText("E831FF31-F2D5-4301-928E-BBEE25697802");
inline constexpr QvTuid Steinberg_Vst_IAudioProcessor_iid = qvTuidFromText("42043F99-B7DA-453C-A569-E79D9AAEC33D");
inline constexpr QvTuid Steinberg_Vst_IProcessContextRequirements_iid =
    qvTuidFromText("2A654303-EF76-4E3D-95B5-FE83730EF6D0");
inline constexpr QvTuid Steinberg_Vst_IEditController_iid = qvTuidFromText("DCD7BBE3-7742-448D-A874-AACC979C759E");
inline constexpr QvTuid Steinberg_Vst_IMidiMapping_iid = qvTuidFromText("DF0FF9F7-49B7-4669-B63A-B7327ADBF5E5");
inline constexpr QvTuid Steinberg_Vst_IComponentHandler_iid = qvTuidFromText("93A0BEA3-0BD0-45DB-8E89-0B0CC1E46AC6");
inline constexpr QvTuid Steinberg_IBStream_iid = qvTuidFromText("C3BF6EA2-3099-4752-9B6B-F9901EE33E9B");
inline constexpr QvTuid Steinberg_Vst_IParameterChanges_iid = qvTuidFromText("A4779663-0BB6-4A56-B443-84A8466FEB9D");
inline constexpr QvTuid Steinberg_Vst_IParamValueQueue_iid = qvTuidFromText("01263A18-ED07-4F6F-98C9-D3564686F9BA");
inline constexpr QvTuid Steinberg_Vst_IConnectionPoint_iid = qvTuidFromText("70A4156F-6E6E-4026-9891-48BFAA60D8D1");
inline constexpr QvTuid Steinberg_Vst_IUnitInfo_iid = qvTuidFromText("3D4BD6B5-913A-4FD2-A886-E768A5EB92C1");
inline constexpr QvTuid Steinberg_Vst_IHostApplication_iid = qvTuidFromText("58E595CC-DB2D-4969-8B6A-AF8C36A664E5");
inline constexpr QvTuid Steinberg_IPlugView_iid = qvTuidFromText("5BC32507-D060-49EA-A615-1B522B755B29");

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

enum : std::int32_t { Steinberg_Vst_kAudio = 0, Steinberg_Vst_kEvent = 1 };
enum : std::int32_t { Steinberg_Vst_kInput = 0, Steinberg_Vst_kOutput = 1 };
enum : std::int32_t { Steinberg_Vst_kMain = 0, Steinberg_Vst_kAux = 1 };
enum : std::uint32_t { Steinberg_Vst_kDefaultActive = 1, Steinberg_Vst_kIsControlVoltage = 2 };
enum : std::int32_t { Steinberg_Vst_kRealtime = 0, Steinberg_Vst_kPrefetch = 1, Steinberg_Vst_kOffline = 2 };
enum : std::int32_t { Steinberg_Vst_kSample32 = 0, Steinberg_Vst_kSample64 = 1 };
enum : std::int32_t {
    Steinberg_Vst_kCanAutomate = 0x1,
    Steinberg_Vst_kIsReadOnly = 0x2,
    Steinberg_Vst_kIsWrapAround = 0x4,
    Steinberg_Vst_kIsList = 0x8,
    Steinberg_Vst_kIsHidden = 0x10,
    Steinberg_Vst_kIsProgramChange = 0x8000,
    Steinberg_Vst_kIsBypass = 0x10000
};
enum : std::int32_t { Steinberg_kIBSeekSet = 0, Steinberg_kIBSeekCur = 1, Steinberg_kIBSeekEnd = 2 };
inline constexpr Steinberg_Vst_SpeakerArrangement Steinberg_Vst_kSpeakerM = 0x80000;
inline constexpr Steinberg_Vst_SpeakerArrangement Steinberg_Vst_kSpeakerL = 0x1;
inline constexpr Steinberg_Vst_SpeakerArrangement Steinberg_Vst_kSpeakerR = 0x2;
inline constexpr Steinberg_Vst_SpeakerArrangement Steinberg_Vst_kStereo = 0x3;
inline constexpr std::int32_t Steinberg_PFactoryInfo_kClassesDiscardable = 0x1;
inline constexpr std::int32_t Steinberg_PFactoryInfo_kComponentNonDiscardable = 0x8;
inline constexpr std::int32_t Steinberg_PFactoryInfo_kUnicode = 0x10;
inline constexpr std::int32_t Steinberg_PClassInfo_kManyInstances = 0x7FFFFFFF;
inline constexpr std::uint32_t Steinberg_Vst_kDistributable = 1;
inline constexpr std::int32_t Steinberg_Vst_kRootUnitId = 0;
inline constexpr std::uint32_t Steinberg_Vst_kNoTail = 0;
inline constexpr std::uint32_t Steinberg_Vst_kInfiniteTail = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------
// Records (natural alignment on every 64-bit target we build: x86-64 and arm64)
// ---------------------------------------------------------------------------
// Every field of a record is read and written within the call that passes
// the record, on that call's thread: one tag per record.

// [any] filled by getFactoryInfo
struct Steinberg_PFactoryInfo {
    Steinberg_char8 vendor[64];
    Steinberg_char8 url[256];
    Steinberg_char8 email[128];
    Steinberg_int32 flags;
};

// [any] filled by getClassInfo
struct Steinberg_PClassInfo {
    Steinberg_TUID cid;
    Steinberg_int32 cardinality;
    Steinberg_char8 category[32];
    Steinberg_char8 name[64];
};

// [any] filled by getClassInfo2
struct Steinberg_PClassInfo2 {
    Steinberg_TUID cid;
    Steinberg_int32 cardinality;
    Steinberg_char8 category[32];
    Steinberg_char8 name[64];
    Steinberg_uint32 classFlags;
    Steinberg_char8 subCategories[128];
    Steinberg_char8 vendor[64];
    Steinberg_char8 version[64];
    Steinberg_char8 sdkVersion[64];
};

// [any] filled by getClassInfoUnicode
struct Steinberg_PClassInfoW {
    Steinberg_TUID cid;
    Steinberg_int32 cardinality;
    Steinberg_char8 category[32];
    Steinberg_char16 name[64];
    Steinberg_uint32 classFlags;
    Steinberg_char8 subCategories[128];
    Steinberg_char16 vendor[64];
    Steinberg_char16 version[64];
    Steinberg_char16 sdkVersion[64];
};

// [main] filled by getBusInfo
struct Steinberg_Vst_BusInfo {
    Steinberg_Vst_MediaType mediaType;
    Steinberg_Vst_BusDirection direction;
    Steinberg_int32 channelCount;
    Steinberg_Vst_String128 name;
    Steinberg_Vst_BusType busType;
    Steinberg_uint32 flags;
};

// [main] the question and the answer of getRoutingInfo
struct Steinberg_Vst_RoutingInfo {
    Steinberg_Vst_MediaType mediaType;
    Steinberg_int32 busIndex;
    Steinberg_int32 channel;
};

// [main] filled by getParameterInfo
struct Steinberg_Vst_ParameterInfo {
    Steinberg_Vst_ParamID id;
    Steinberg_Vst_String128 title;
    Steinberg_Vst_String128 shortTitle;
    Steinberg_Vst_String128 units;
    Steinberg_int32 stepCount;
    Steinberg_Vst_ParamValue defaultNormalizedValue;
    Steinberg_Vst_UnitID unitId;
    Steinberg_int32 flags;
};

// [main] given to setupProcessing
struct Steinberg_Vst_ProcessSetup {
    Steinberg_int32 processMode;
    Steinberg_int32 symbolicSampleSize;
    Steinberg_int32 maxSamplesPerBlock;
    Steinberg_Vst_SampleRate sampleRate;
};

// [audio] the channels of one bus in a process call
struct Steinberg_Vst_AudioBusBuffers {
    Steinberg_int32 numChannels;
    Steinberg_uint64 silenceFlags;
    union {
        Steinberg_Vst_Sample32** channelBuffers32;
        Steinberg_Vst_Sample64** channelBuffers64;
    };
};

struct Steinberg_Vst_IParameterChanges;
struct Steinberg_Vst_IParamValueQueue;
struct Steinberg_Vst_IEventList;
struct Steinberg_Vst_ProcessContext;

// [audio] everything one process call gets
struct Steinberg_Vst_ProcessData {
    Steinberg_int32 processMode;
    Steinberg_int32 symbolicSampleSize;
    Steinberg_int32 numSamples;
    Steinberg_int32 numInputs;
    Steinberg_int32 numOutputs;
    Steinberg_Vst_AudioBusBuffers* inputs;
    Steinberg_Vst_AudioBusBuffers* outputs;
    Steinberg_Vst_IParameterChanges* inputParameterChanges;
    Steinberg_Vst_IParameterChanges* outputParameterChanges;
    Steinberg_Vst_IEventList* inputEvents;
    Steinberg_Vst_IEventList* outputEvents;
    Steinberg_Vst_ProcessContext* processContext;
};

// ---------------------------------------------------------------------------
// Interfaces: a record whose first member points to its function table.
// Every table starts with the three FUnknown slots; `self` is the interface
// pointer the call came through.
// ---------------------------------------------------------------------------

// [any] queryInterface, addRef and release, first in every table.
#define QV_FUNKNOWN_SLOTS                                                                              \
    Steinberg_tresult(SMTG_STDCALL* queryInterface)(void* self, const Steinberg_TUID iid, void** obj); \
    Steinberg_uint32(SMTG_STDCALL* addRef)(void* self);                                                \
    Steinberg_uint32(SMTG_STDCALL* release)(void* self)

struct Steinberg_FUnknownVtbl {
    QV_FUNKNOWN_SLOTS;
};
struct Steinberg_FUnknown {
    const Steinberg_FUnknownVtbl* lpVtbl;
};

struct Steinberg_PFactoryInfo;
struct Steinberg_IPluginFactory3Vtbl {
    QV_FUNKNOWN_SLOTS;
    // [any] vendor, URL, e-mail and flags
    Steinberg_tresult(SMTG_STDCALL* getFactoryInfo)(void* self, Steinberg_PFactoryInfo* info);
    // [any] how many classes getClassInfo* describe
    Steinberg_int32(SMTG_STDCALL* countClasses)(void* self);
    // [any] class `index`: identifier, category, name
    Steinberg_tresult(SMTG_STDCALL* getClassInfo)(void* self, Steinberg_int32 index, Steinberg_PClassInfo* info);
    // [any] a new object of class cid, handed out as interface iid
    Steinberg_tresult(SMTG_STDCALL* createInstance)(void* self, Steinberg_FIDString cid, Steinberg_FIDString iid,
                                                    void** obj);
    // [any] class `index` with flags, subcategories, vendor and versions
    Steinberg_tresult(SMTG_STDCALL* getClassInfo2)(void* self, Steinberg_int32 index, Steinberg_PClassInfo2* info);
    // [any] getClassInfo2 with UTF-16 texts
    Steinberg_tresult(SMTG_STDCALL* getClassInfoUnicode)(void* self, Steinberg_int32 index,
                                                         Steinberg_PClassInfoW* info);
    // [any] the host application, before any createInstance
    Steinberg_tresult(SMTG_STDCALL* setHostContext)(void* self, Steinberg_FUnknown* context);
};
// IPluginFactory and IPluginFactory2 are prefixes of the same table.
struct Steinberg_IPluginFactory3 {
    const Steinberg_IPluginFactory3Vtbl* lpVtbl;
};
using Steinberg_IPluginFactory = Steinberg_IPluginFactory3;

struct Steinberg_IBStream;

struct Steinberg_Vst_IComponentVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] once after creation, before anything but queryInterface
    Steinberg_tresult(SMTG_STDCALL* initialize)(void* self, Steinberg_FUnknown* context);
    // [main] last call before the final release
    Steinberg_tresult(SMTG_STDCALL* terminate)(void* self);
    // [main] the edit controller that goes with this component
    Steinberg_tresult(SMTG_STDCALL* getControllerClassId)(void* self, Steinberg_TUID classId);
    // [main] how the host drives the component (simple, advanced, offline)
    Steinberg_tresult(SMTG_STDCALL* setIoMode)(void* self, Steinberg_Vst_IoMode mode);
    // [main] buses of one media type and direction
    Steinberg_int32(SMTG_STDCALL* getBusCount)(void* self, Steinberg_Vst_MediaType type,
                                               Steinberg_Vst_BusDirection dir);
    // [main] one bus: name, channels, flags
    Steinberg_tresult(SMTG_STDCALL* getBusInfo)(void* self, Steinberg_Vst_MediaType type,
                                                Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                Steinberg_Vst_BusInfo* bus);
    // [main] which output an input feeds
    Steinberg_tresult(SMTG_STDCALL* getRoutingInfo)(void* self, Steinberg_Vst_RoutingInfo* inInfo,
                                                    Steinberg_Vst_RoutingInfo* outInfo);
    // [main] while inactive: the host turns a bus on or off
    Steinberg_tresult(SMTG_STDCALL* activateBus)(void* self, Steinberg_Vst_MediaType type,
                                                 Steinberg_Vst_BusDirection dir, Steinberg_int32 index,
                                                 Steinberg_TBool state);
    // [main] on before processing starts, off after it ends
    Steinberg_tresult(SMTG_STDCALL* setActive)(void* self, Steinberg_TBool state);
    // [any] a saved state, possibly while audio runs
    Steinberg_tresult(SMTG_STDCALL* setState)(void* self, Steinberg_IBStream* state);
    // [any] the state to save, possibly while audio runs
    Steinberg_tresult(SMTG_STDCALL* getState)(void* self, Steinberg_IBStream* state);
};
struct Steinberg_Vst_IComponent {
    const Steinberg_Vst_IComponentVtbl* lpVtbl;
};

struct Steinberg_Vst_IAudioProcessorVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] while inactive: the host proposes speaker arrangements
    Steinberg_tresult(SMTG_STDCALL* setBusArrangements)(void* self, Steinberg_Vst_SpeakerArrangement* inputs,
                                                        Steinberg_int32 numIns,
                                                        Steinberg_Vst_SpeakerArrangement* outputs,
                                                        Steinberg_int32 numOuts);
    // [main] the arrangement of one bus
    Steinberg_tresult(SMTG_STDCALL* getBusArrangement)(void* self, Steinberg_Vst_BusDirection dir,
                                                       Steinberg_int32 index, Steinberg_Vst_SpeakerArrangement* arr);
    // [main] 32- or 64-bit samples
    Steinberg_tresult(SMTG_STDCALL* canProcessSampleSize)(void* self, Steinberg_int32 symbolicSampleSize);
    // [main] delay the processing adds, in samples
    Steinberg_uint32(SMTG_STDCALL* getLatencySamples)(void* self);
    // [main] while inactive: mode, sample size, block size, sample rate
    Steinberg_tresult(SMTG_STDCALL* setupProcessing)(void* self, Steinberg_Vst_ProcessSetup* setup);
    // [main, audio] processing starts or stops, between setActive calls
    Steinberg_tresult(SMTG_STDCALL* setProcessing)(void* self, Steinberg_TBool state);
    // [audio] one block of audio with its parameter changes
    Steinberg_tresult(SMTG_STDCALL* process)(void* self, Steinberg_Vst_ProcessData* data);
    // [main] samples the effect rings on after silence
    Steinberg_uint32(SMTG_STDCALL* getTailSamples)(void* self);
};
struct Steinberg_Vst_IAudioProcessor {
    const Steinberg_Vst_IAudioProcessorVtbl* lpVtbl;
};

struct Steinberg_Vst_IProcessContextRequirementsVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] the process-context fields the plug-in reads
    Steinberg_uint32(SMTG_STDCALL* getProcessContextRequirements)(void* self);
};
struct Steinberg_Vst_IProcessContextRequirements {
    const Steinberg_Vst_IProcessContextRequirementsVtbl* lpVtbl;
};

struct Steinberg_Vst_IComponentHandler;
struct Steinberg_IPlugView;

struct Steinberg_Vst_IEditControllerVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] once after creation, with the host context
    Steinberg_tresult(SMTG_STDCALL* initialize)(void* self, Steinberg_FUnknown* context);
    // [main] last call before the final release
    Steinberg_tresult(SMTG_STDCALL* terminate)(void* self);
    // [main] the processor's state blob, carried over by the host
    Steinberg_tresult(SMTG_STDCALL* setComponentState)(void* self, Steinberg_IBStream* state);
    // [main] the controller's own state
    Steinberg_tresult(SMTG_STDCALL* setState)(void* self, Steinberg_IBStream* state);
    // [main] the controller's own state to save
    Steinberg_tresult(SMTG_STDCALL* getState)(void* self, Steinberg_IBStream* state);
    // [main] parameters getParameterInfo describes
    Steinberg_int32(SMTG_STDCALL* getParameterCount)(void* self);
    // [main] parameter `paramIndex`: id, titles, units, steps, default, flags
    Steinberg_tresult(SMTG_STDCALL* getParameterInfo)(void* self, Steinberg_int32 paramIndex,
                                                      Steinberg_Vst_ParameterInfo* info);
    // [main] a normalized value as text
    Steinberg_tresult(SMTG_STDCALL* getParamStringByValue)(void* self, Steinberg_Vst_ParamID id,
                                                           Steinberg_Vst_ParamValue valueNormalized,
                                                           Steinberg_Vst_TChar* string);
    // [main] typed text as a normalized value
    Steinberg_tresult(SMTG_STDCALL* getParamValueByString)(void* self, Steinberg_Vst_ParamID id,
                                                           Steinberg_Vst_TChar* string,
                                                           Steinberg_Vst_ParamValue* valueNormalized);
    // [main] normalized -> plain value
    Steinberg_Vst_ParamValue(SMTG_STDCALL* normalizedParamToPlain)(void* self, Steinberg_Vst_ParamID id,
                                                                   Steinberg_Vst_ParamValue valueNormalized);
    // [main] plain -> normalized value
    Steinberg_Vst_ParamValue(SMTG_STDCALL* plainParamToNormalized)(void* self, Steinberg_Vst_ParamID id,
                                                                   Steinberg_Vst_ParamValue plainValue);
    // [main] the value the controller holds
    Steinberg_Vst_ParamValue(SMTG_STDCALL* getParamNormalized)(void* self, Steinberg_Vst_ParamID id);
    // [main] the host sets the controller's value
    Steinberg_tresult(SMTG_STDCALL* setParamNormalized)(void* self, Steinberg_Vst_ParamID id,
                                                        Steinberg_Vst_ParamValue value);
    // [main] the host's handler for edits, or null
    Steinberg_tresult(SMTG_STDCALL* setComponentHandler)(void* self, Steinberg_Vst_IComponentHandler* handler);
    // [main] an editor view, or null
    Steinberg_IPlugView*(SMTG_STDCALL* createView)(void* self, Steinberg_FIDString name);
};
struct Steinberg_Vst_IEditController {
    const Steinberg_Vst_IEditControllerVtbl* lpVtbl;
};

struct Steinberg_Vst_IMidiMappingVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] the parameter a MIDI controller drives
    Steinberg_tresult(SMTG_STDCALL* getMidiControllerAssignment)(void* self, Steinberg_int32 busIndex,
                                                                 Steinberg_int16 channel,
                                                                 Steinberg_Vst_CtrlNumber midiControllerNumber,
                                                                 Steinberg_Vst_ParamID* id);
};
struct Steinberg_Vst_IMidiMapping {
    const Steinberg_Vst_IMidiMappingVtbl* lpVtbl;
};

// Host-side interfaces that the module calls.

struct Steinberg_Vst_IComponentHandlerVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] the controller starts a user edit of `id`
    Steinberg_tresult(SMTG_STDCALL* beginEdit)(void* self, Steinberg_Vst_ParamID id);
    // [main] a new value during the edit
    Steinberg_tresult(SMTG_STDCALL* performEdit)(void* self, Steinberg_Vst_ParamID id,
                                                 Steinberg_Vst_ParamValue valueNormalized);
    // [main] the edit of `id` ends
    Steinberg_tresult(SMTG_STDCALL* endEdit)(void* self, Steinberg_Vst_ParamID id);
    // [main] the controller asks the host to reload what `flags` name
    Steinberg_tresult(SMTG_STDCALL* restartComponent)(void* self, Steinberg_int32 flags);
};
struct Steinberg_Vst_IComponentHandler {
    const Steinberg_Vst_IComponentHandlerVtbl* lpVtbl;
};

struct Steinberg_Vst_IHostApplicationVtbl {
    QV_FUNKNOWN_SLOTS;
    // [main] the host's name (String128 out)
    Steinberg_tresult(SMTG_STDCALL* getName)(void* self, Steinberg_Vst_TChar* name);
    // [main] a host object of class cid as interface iid
    Steinberg_tresult(SMTG_STDCALL* createInstance)(void* self, Steinberg_TUID cid, Steinberg_TUID iid, void** obj);
};
struct Steinberg_Vst_IHostApplication {
    const Steinberg_Vst_IHostApplicationVtbl* lpVtbl;
};

struct Steinberg_IBStreamVtbl {
    QV_FUNKNOWN_SLOTS;
    // [any] up to numBytes into buffer; the count read in *numBytesRead
    Steinberg_tresult(SMTG_STDCALL* read)(void* self, void* buffer, Steinberg_int32 numBytes,
                                          Steinberg_int32* numBytesRead);
    // [any] numBytes from buffer; the count written in *numBytesWritten
    Steinberg_tresult(SMTG_STDCALL* write)(void* self, void* buffer, Steinberg_int32 numBytes,
                                           Steinberg_int32* numBytesWritten);
    // [any] to pos from mode (set, current, end); the new position in *result
    Steinberg_tresult(SMTG_STDCALL* seek)(void* self, Steinberg_int64 pos, Steinberg_int32 mode,
                                          Steinberg_int64* result);
    // [any] the current position
    Steinberg_tresult(SMTG_STDCALL* tell)(void* self, Steinberg_int64* pos);
};
struct Steinberg_IBStream {
    const Steinberg_IBStreamVtbl* lpVtbl;
};

struct Steinberg_Vst_IParamValueQueueVtbl {
    QV_FUNKNOWN_SLOTS;
    // [audio] the parameter this queue automates
    Steinberg_Vst_ParamID(SMTG_STDCALL* getParameterId)(void* self);
    // [audio] points in the queue
    Steinberg_int32(SMTG_STDCALL* getPointCount)(void* self);
    // [audio] point `index`: sample offset in the block and normalized value
    Steinberg_tresult(SMTG_STDCALL* getPoint)(void* self, Steinberg_int32 index, Steinberg_int32* sampleOffset,
                                              Steinberg_Vst_ParamValue* value);
    // [audio] a new point, for output changes
    Steinberg_tresult(SMTG_STDCALL* addPoint)(void* self, Steinberg_int32 sampleOffset, Steinberg_Vst_ParamValue value,
                                              Steinberg_int32* index);
};
struct Steinberg_Vst_IParamValueQueue {
    const Steinberg_Vst_IParamValueQueueVtbl* lpVtbl;
};

struct Steinberg_Vst_IParameterChangesVtbl {
    QV_FUNKNOWN_SLOTS;
    // [audio] queues in this block's changes
    Steinberg_int32(SMTG_STDCALL* getParameterCount)(void* self);
    // [audio] queue `index`
    Steinberg_Vst_IParamValueQueue*(SMTG_STDCALL* getParameterData)(void* self, Steinberg_int32 index);
    // [audio] a new queue for `id`, for output changes
    Steinberg_Vst_IParamValueQueue*(SMTG_STDCALL* addParameterData)(void* self, const Steinberg_Vst_ParamID* id,
                                                                    Steinberg_int32* index);
};
struct Steinberg_Vst_IParameterChanges {
    const Steinberg_Vst_IParameterChangesVtbl* lpVtbl;
};

#undef QV_FUNKNOWN_SLOTS

// ---------------------------------------------------------------------------
// Module exports
// ---------------------------------------------------------------------------

extern "C" {
using QvGetPluginFactoryFn = Steinberg_IPluginFactory*(SMTG_STDCALL*)();
using QvModuleEntryFn = bool (*)(void* handle);
using QvModuleExitFn = bool (*)();
using QvTCharToDFn = void (*)(const Steinberg_Vst_TChar* string, double* value);
}
