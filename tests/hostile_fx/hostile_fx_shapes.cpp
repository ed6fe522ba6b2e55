// The calls each hostile class answers its own way. The objects are the
// second plug-in's; their table pointers are set to copies of its tables
// with those calls put in, and every other call goes to the plug-in as it is.
#include "tests/hostile_fx/hostile_fx_shapes.h"

#include <chrono>
#include <csignal>
#include <limits>
#include <thread>

namespace hostilefx {

namespace {

using stereofx::Flavour;

constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
// The added parameters take their ids from here up, by position: position 5 gets 0x40000005, and
// the last one, 99999, gets 0x4001869F.
constexpr Steinberg_Vst_ParamID kFirstExtraId = 0x40000000;

// A row's index also selects its entry in the changed tables, and the factory's index runs over
// the same order.
constexpr ShapeClass kClasses[] = {
    {Shape::busCount,
     {"QV Hostile Bus Count", "QV Hostile Bus Count Controller", "Fx",
      qvTuidFromText("9C3A0001-0000-4000-8000-000000000001"), qvTuidFromText("9C3A0001-0000-4000-8000-000000000002"),
      false}},
    {Shape::parameterCount,
     {"QV Hostile Parameter Count", "QV Hostile Parameter Count Controller", "Fx",
      qvTuidFromText("9C3A0002-0000-4000-8000-000000000001"), qvTuidFromText("9C3A0002-0000-4000-8000-000000000002"),
      false}},
    {Shape::wideChannels,
     {"QV Hostile Wide Channels", "QV Hostile Wide Channels Controller", "Fx",
      qvTuidFromText("9C3A0003-0000-4000-8000-000000000001"), qvTuidFromText("9C3A0003-0000-4000-8000-000000000002"),
      false}},
    {Shape::negativeChannels,
     {"QV Hostile Negative Channels", "QV Hostile Negative Channels Controller", "Fx",
      qvTuidFromText("9C3A0004-0000-4000-8000-000000000001"), qvTuidFromText("9C3A0004-0000-4000-8000-000000000002"),
      false}},
    {Shape::manyParameters,
     {"QV Hostile Many Parameters", "QV Hostile Many Parameters Controller", "Fx",
      qvTuidFromText("9C3A0005-0000-4000-8000-000000000001"), qvTuidFromText("9C3A0005-0000-4000-8000-000000000002"),
      false}},
    {Shape::hangs,
     {"QV Hostile Hang", "QV Hostile Hang Controller", "Fx", qvTuidFromText("9C3A0006-0000-4000-8000-000000000001"),
      qvTuidFromText("9C3A0006-0000-4000-8000-000000000002"), false}},
    {Shape::crashes,
     {"QV Hostile Crash", "QV Hostile Crash Controller", "Fx", qvTuidFromText("9C3A0007-0000-4000-8000-000000000001"),
      qvTuidFromText("9C3A0007-0000-4000-8000-000000000002"), false}},
};
constexpr std::size_t kShapes = sizeof kClasses / sizeof kClasses[0];

// The second plug-in's own tables, taken from the first object made.
const Steinberg_Vst_IComponentVtbl* plainComponent = nullptr;
// These pointers stay null until learnTables succeeds. The replacement calls below go through
// them, so no object may carry a changed table before that.
const Steinberg_Vst_IAudioProcessorVtbl* plainAudio = nullptr;
const Steinberg_Vst_IEditControllerVtbl* plainController = nullptr;

// Just the audio output count is false; inputs and event buses keep the plug-in's own answer.
Steinberg_int32 SMTG_STDCALL hugeBusCount(void* self, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir)
{
    if (type == Steinberg_Vst_kAudio && dir == Steinberg_Vst_kOutput) return kHuge;
    return plainComponent->getBusCount(self, type, dir);
}

// The count is a template argument because a table entry is a bare function pointer with a fixed
// signature and cannot carry a value of its own.
template <Steinberg_int32 Channels>
Steinberg_tresult SMTG_STDCALL channelsOf(void* self, Steinberg_Vst_MediaType type, Steinberg_Vst_BusDirection dir,
                                          Steinberg_int32 index, Steinberg_Vst_BusInfo* bus)
{
    const Steinberg_tresult r = plainComponent->getBusInfo(self, type, dir, index, bus);
    // The plug-in fills the bus first, and the count is overwritten only when it reports success,
    // so a refused index stays refused and its bus is not touched.
    if (r == Steinberg_kResultOk && type == Steinberg_Vst_kAudio) bus->channelCount = Channels;
    return r;
}

Steinberg_tresult SMTG_STDCALL neverActive(void* self, Steinberg_TBool state)
{
    // Switching off still works; only the switch to active hangs.
    if (state == 0) return plainComponent->setActive(self, state);
    // Sleeping instead of spinning keeps the stuck thread from using up a processor core.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

Steinberg_tresult SMTG_STDCALL crashingProcess(void* self, Steinberg_Vst_ProcessData* data)
{
    // A call with no samples, which a host may make to pass on parameter changes alone, still
    // reaches the plug-in. The signal needs a block with at least one sample.
    if (data != nullptr && data->numSamples > 0) std::raise(SIGSEGV);
    return plainAudio->process(self, data);
}

// Only the count is replaced for this shape; the details of a parameter still come from the
// plug-in, whatever position is asked for.
Steinberg_int32 SMTG_STDCALL hugeParameterCount(void*) { return kHuge; }
Steinberg_int32 SMTG_STDCALL manyParameterCount(void*) { return kManyParameters; }

void copyText(char16_t* field, const char* text)
{
    std::size_t i = 0;
    // Stops after 127 characters so that the closing zero fits a VST 3 string of 128. Characters
    // are widened one by one, which is right for ASCII text only.
    for (; text[i] != 0 && i < 127; ++i) field[i] = static_cast<char16_t>(text[i]);
    field[i] = 0;
}

// The plug-in's own parameters first, then plain automatable ones up to the count.
Steinberg_tresult SMTG_STDCALL manyParameterInfo(void* self, Steinberg_int32 position,
                                                 Steinberg_Vst_ParameterInfo* info)
{
    // Asks the plain table, not the object's changed one, which would answer with kManyParameters
    // and leave no position for the added parameters.
    const Steinberg_int32 own = plainController->getParameterCount(self);
    if (position < own) return plainController->getParameterInfo(self, position, info);
    if (position >= kManyParameters || info == nullptr) return Steinberg_kInvalidArgument;
    *info = {};
    info->id = kFirstExtraId + static_cast<Steinberg_Vst_ParamID>(position);
    char title[16] = "Extra 000000";  // the position's six digits
    // Writes the digits from the last place backwards over indexes 11 to 6. Position 1234 becomes
    // "Extra 001234", and the highest, 99999, still fits the six places.
    for (int i = 11, n = position; i >= 6; --i, n /= 10) title[i] = static_cast<char>('0' + n % 10);
    copyText(info->title, title);
    copyText(info->shortTitle, title);
    info->defaultNormalizedValue = 0.5;
    info->flags = Steinberg_Vst_kCanAutomate;
    return Steinberg_kResultOk;
}

// One full set of table copies for a shape. Objects keep pointers into it, so it has static
// storage and must not move or go away while an object lives.
struct Tables {
    Steinberg_Vst_IComponentVtbl component;
    Steinberg_Vst_IAudioProcessorVtbl audio;
    Steinberg_Vst_IEditControllerVtbl controller;
};
Tables tables[kShapes];
bool tablesMade = false;

// Needs the three plain table pointers to be set. Each shape starts from fresh copies, so the
// plug-in's own tables stay as they are and one shape's replacements do not reach another.
void makeTables()
{
    for (std::size_t i = 0; i < kShapes; ++i) {
        Tables& t = tables[i];
        t = {*plainComponent, *plainAudio, *plainController};
        switch (kClasses[i].shape) {
            case Shape::busCount:
                t.component.getBusCount = hugeBusCount;
                break;
            case Shape::parameterCount:
                t.controller.getParameterCount = hugeParameterCount;
                break;
            case Shape::wideChannels:
                t.component.getBusInfo = channelsOf<kHuge>;
                break;
            case Shape::negativeChannels:
                t.component.getBusInfo = channelsOf<-1>;
                break;
            case Shape::manyParameters:
                t.controller.getParameterCount = manyParameterCount;
                t.controller.getParameterInfo = manyParameterInfo;
                break;
            case Shape::hangs:
                t.component.setActive = neverActive;
                break;
            case Shape::crashes:
                t.audio.process = crashingProcess;
                break;
        }
    }
    tablesMade = true;
}

// The plain tables, from one object of each kind made and released at once.
bool learnTables()
{
    // After a success later calls end here. After a failure the flag is still false, so the next
    // object asked for tries again.
    if (tablesMade) return true;
    // The first row's flavour serves for learning the tables of all the shapes; only the table
    // pointers are taken from these two objects.
    void* processorObject = stereofx::createProcessor(kClasses[0].flavour);
    void* controllerObject = stereofx::createController(kClasses[0].flavour);
    if (processorObject != nullptr && controllerObject != nullptr) {
        auto* component = static_cast<Steinberg_Vst_IComponent*>(processorObject);
        void* audio = nullptr;
        // The audio interface has its own table pointer, so it must be queried. The query adds a
        // reference, which is given back once the pointer has been read.
        component->lpVtbl->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio);
        auto* processor = static_cast<Steinberg_Vst_IAudioProcessor*>(audio);
        auto* controller = static_cast<Steinberg_Vst_IEditController*>(controllerObject);
        // These pointers are used long after the object is released, so they must point at tables
        // that do not belong to a single object.
        plainComponent = component->lpVtbl;
        plainAudio = processor->lpVtbl;
        plainController = controller->lpVtbl;
        processor->lpVtbl->release(processor);
        makeTables();
    }
    // The two releases are tested separately because one object may have been made and the other
    // not.
    if (processorObject != nullptr)
        static_cast<Steinberg_Vst_IComponent*>(processorObject)->lpVtbl->release(processorObject);
    if (controllerObject != nullptr)
        static_cast<Steinberg_Vst_IEditController*>(controllerObject)->lpVtbl->release(controllerObject);
    return tablesMade;
}

// The index comes from the address, so c must be a reference into kClasses itself; a copy of a row
// would give a meaningless index.
Tables& tablesOf(const ShapeClass& c) { return tables[static_cast<std::size_t>(&c - kClasses)]; }

}  // namespace

const ShapeClass* shapeClasses(std::int32_t& count)
{
    count = static_cast<std::int32_t>(kShapes);
    return kClasses;
}

// Objects are made on the host's main thread, one after another.
void* createShapedProcessor(const ShapeClass& c)
{
    if (!learnTables()) return nullptr;
    void* object = stereofx::createProcessor(c.flavour);
    if (object == nullptr) return nullptr;
    auto* component = static_cast<Steinberg_Vst_IComponent*>(object);
    void* audio = nullptr;
    component->lpVtbl->queryInterface(component, Steinberg_Vst_IAudioProcessor_iid.bytes, &audio);
    auto* processor = static_cast<Steinberg_Vst_IAudioProcessor*>(audio);
    // Component and audio interface are changed separately, each through its own table pointer.
    // Changing the first alone would leave process as the plug-in's own.
    component->lpVtbl = &tablesOf(c).component;
    processor->lpVtbl = &tablesOf(c).audio;
    // Drops the reference the query added, so the caller owns exactly the one from
    // createProcessor. It runs through the changed table, whose release is still the plug-in's.
    processor->lpVtbl->release(processor);
    return object;
}

void* createShapedController(const ShapeClass& c)
{
    if (!learnTables()) return nullptr;
    void* object = stereofx::createController(c.flavour);
    if (object == nullptr) return nullptr;
    static_cast<Steinberg_Vst_IEditController*>(object)->lpVtbl = &tablesOf(c).controller;
    return object;
}

}  // namespace hostilefx
