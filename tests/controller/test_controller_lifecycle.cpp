// The controller object as a host sees it: its tables, initialize and
// terminate, the component handler's reference, no view, no MIDI mapping.
#include <cstddef>
#include <vector>

#include "host/session/table_slots.h"
#include "tests/controller/controller_fixture.h"

using namespace qvtest;

namespace {

// Host objects that count what the controller does with them: a function
// table pointer, then the counters.
struct Counters {
    // Both are running totals of calls, not a live count: the references held at any moment are
    // addRefs minus releases, and an extra balanced pair of calls still shows.
    int addRefs = 0;
    int releases = 0;
    int otherCalls = 0;  // anything but addRef and release
};

// Stands in for a host interface. The table pointer comes first, so the object's address can be
// passed as an interface pointer. Objects live on the test's stack and their release only counts,
// so each must outlive the controller's use of it.
template <class Vtbl, class Interface>
struct CountingObject {
    const Vtbl* lpVtbl;
    Counters counts;
    explicit CountingObject(const Vtbl* vtbl) : lpVtbl(vtbl) {}
    Interface* iface() { return reinterpret_cast<Interface*>(this); }
};

// A component handler; its edit calls must never come.
using TestHandler = CountingObject<Steinberg_Vst_IComponentHandlerVtbl, Steinberg_Vst_IComponentHandler>;
// A host context that the controller may store but never call.
using TestContext = CountingObject<Steinberg_FUnknownVtbl, Steinberg_FUnknown>;

// The counting functions get a bare pointer and do not know which of the two types it belongs to.
// These checks hold the counters exactly one pointer past the start in both, the distance owner()
// steps over.
static_assert(offsetof(TestHandler, counts) == sizeof(void*));
static_assert(offsetof(TestContext, counts) == sizeof(void*));
Counters& owner(void* self) { return *reinterpret_cast<Counters*>(static_cast<char*>(self) + sizeof(void*)); }

// Offers no interface at all. The call is counted as unwanted, so a controller that queries its
// context or handler is noticed.
Steinberg_tresult SMTG_STDCALL countedQuery(void* self, const Steinberg_TUID, void** obj)
{
    ++owner(self).otherCalls;
    *obj = nullptr;
    return Steinberg_kNoInterface;
}
// Returns the number of addRef calls so far, and countedRelease does likewise for releases: after
// one addRef the first release answers 1, not 0. The tests read the counters and not these
// results.
Steinberg_uint32 SMTG_STDCALL countedAddRef(void* self) { return static_cast<Steinberg_uint32>(++owner(self).addRefs); }
Steinberg_uint32 SMTG_STDCALL countedRelease(void* self)
{
    return static_cast<Steinberg_uint32>(++owner(self).releases);
}
// Serves as both beginEdit and endEdit, which share one signature.
Steinberg_tresult SMTG_STDCALL editCall(void* self, Steinberg_Vst_ParamID)
{
    ++owner(self).otherCalls;
    return Steinberg_kResultOk;
}
Steinberg_tresult SMTG_STDCALL performEdit(void* self, Steinberg_Vst_ParamID, Steinberg_Vst_ParamValue)
{
    ++owner(self).otherCalls;
    return Steinberg_kResultOk;
}
Steinberg_tresult SMTG_STDCALL restartComponent(void* self, Steinberg_int32)
{
    ++owner(self).otherCalls;
    return Steinberg_kResultOk;
}

// The objects keep only a pointer to their table, so both tables have static storage; constinit
// has them filled in before any test code runs.
constinit const Steinberg_Vst_IComponentHandlerVtbl kHandlerVtbl = {
    .queryInterface = countedQuery,
    .addRef = countedAddRef,
    .release = countedRelease,
    .beginEdit = editCall,
    .performEdit = performEdit,
    .endEdit = editCall,
    .restartComponent = restartComponent,
};
constinit const Steinberg_FUnknownVtbl kContextVtbl = {
    .queryInterface = countedQuery,
    .addRef = countedAddRef,
    .release = countedRelease,
};

TestHandler makeHandler() { return TestHandler(&kHandlerVtbl); }
TestContext makeContext() { return TestContext(&kContextVtbl); }

}  // namespace

using ControllerLifecycle = ControllerTest;

TEST_F(ControllerLifecycle, NoSlotOfEitherTableIsNull)
{
    void* mm = nullptr;
    // This adds a reference to the controller, which the release at the end gives back; otherwise
    // the release in TearDown would not reach 0.
    ASSERT_EQ(vt->queryInterface(ec, Steinberg_Vst_IMidiMapping_iid.bytes, &mm), Steinberg_kResultOk);
    EXPECT_EQ(qvhost::nullSlots(vt), std::vector<std::size_t>{}) << "IEditController: null slots";
    EXPECT_EQ(qvhost::nullSlots(table<Steinberg_Vst_IMidiMapping>(mm)), std::vector<std::size_t>{})
        << "IMidiMapping: null slots";
    // Pins the table sizes as well, because a slot missing from the struct could not show up as a
    // null one. IMidiMapping has the three reference functions plus one of its own.
    EXPECT_EQ(sizeof(Steinberg_Vst_IEditControllerVtbl) / sizeof(void*), 18u);
    EXPECT_EQ(sizeof(Steinberg_Vst_IMidiMappingVtbl) / sizeof(void*), 4u);
    table<Steinberg_Vst_IMidiMapping>(mm)->release(mm);
}

TEST_F(ControllerLifecycle, InitializeOnceThenRefusedUntilTerminate)
{
    TestContext context = makeContext();
    ASSERT_EQ(vt->initialize(ec, context.iface()), Steinberg_kResultOk);
    // This is log10(3): the default Rate of 3 on a logarithmic scale from 1 to 10.
    EXPECT_TRUE(sameDouble(normalizedOf(kRateId), 0.47712125471966244));
    EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.0));

    // Moves Amount off its default of 0, so the checks below can tell kept values from values that
    // were set afresh.
    ASSERT_EQ(vt->setParamNormalized(ec, kAmountId, 0.5), Steinberg_kResultOk);
    TestContext other = makeContext();
    EXPECT_EQ(vt->initialize(ec, other.iface()), Steinberg_kResultFalse);
    EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.5)) << "a refused initialize keeps the values";

    // terminate keeps the values; the next initialize starts over at the defaults.
    EXPECT_EQ(vt->terminate(ec), Steinberg_kResultOk);
    EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.5));
    // The context refused above is accepted now, which shows that the refusal came from the
    // controller's state and not from the context.
    EXPECT_EQ(vt->initialize(ec, other.iface()), Steinberg_kResultOk);
    EXPECT_TRUE(sameDouble(normalizedOf(kAmountId), 0.0));
    EXPECT_EQ(vt->terminate(ec), Steinberg_kResultOk);

    // The context is stored without a count and never called.
    for (const TestContext* c : {&context, &other}) {
        EXPECT_EQ(c->counts.addRefs, 0);
        EXPECT_EQ(c->counts.releases, 0);
        EXPECT_EQ(c->counts.otherCalls, 0);
    }
}

// A null context is accepted but does not count as initialized, so the second initialize succeeds
// where it would be refused after a real context.
TEST_F(ControllerLifecycle, NullContextLeavesTheControllerUninitialized)
{
    EXPECT_EQ(vt->initialize(ec, nullptr), Steinberg_kResultOk);
    TestContext context = makeContext();
    EXPECT_EQ(vt->initialize(ec, context.iface()), Steinberg_kResultOk);
    EXPECT_EQ(vt->terminate(ec), Steinberg_kResultOk);
    EXPECT_EQ(vt->terminate(ec), Steinberg_kResultOk) << "terminate is accepted in every state";
}

TEST_F(ControllerLifecycle, ComponentHandlerIsHeldWithOneReference)
{
    TestHandler first = makeHandler();
    TestHandler second = makeHandler();
    // The four numbers are totals since the start of the test, not changes made by the step.
    struct Step {
        const char* what;
        TestHandler* handler;  // null: setComponentHandler(null); terminate when `terminate`
        bool terminate;
        int firstAddRefs, firstReleases, secondAddRefs, secondReleases;
    };
    // Setting the handler already held changes neither total. Replacing it releases the old one
    // and adds a reference to the new: first goes to 1 and 1, second to 1 and 0. Terminate drops
    // the handler too, and the null set after it brings no second release. At the end the totals
    // balance, 2 and 2 for first, 1 and 1 for second.
    const Step steps[] = {
        {"set first", &first, false, 1, 0, 0, 0},
        {"set first again", &first, false, 1, 0, 0, 0},
        {"replace by second", &second, false, 1, 1, 1, 0},
        {"set null", nullptr, false, 1, 1, 1, 1},
        {"set null again", nullptr, false, 1, 1, 1, 1},
        {"set first", &first, false, 2, 1, 1, 1},
        {"terminate", nullptr, true, 2, 2, 1, 1},
        {"set null after terminate", nullptr, false, 2, 2, 1, 1},
        {"terminate without handler", nullptr, true, 2, 2, 1, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.terminate)
            EXPECT_EQ(vt->terminate(ec), Steinberg_kResultOk);
        else
            EXPECT_EQ(vt->setComponentHandler(ec, step.handler ? step.handler->iface() : nullptr), Steinberg_kResultOk);
        EXPECT_EQ(first.counts.addRefs, step.firstAddRefs);
        EXPECT_EQ(first.counts.releases, step.firstReleases);
        EXPECT_EQ(second.counts.addRefs, step.secondAddRefs);
        EXPECT_EQ(second.counts.releases, step.secondReleases);
    }
    EXPECT_EQ(first.counts.otherCalls + second.counts.otherCalls, 0);
}

// Setting a value through the controller must not come back to the host as an edit. The handler is
// set before initialize and must survive it, as the single release at the end shows.
TEST_F(ControllerLifecycle, ValueChangesAreNotReportedToTheHandler)
{
    TestHandler handler = makeHandler();
    ASSERT_EQ(vt->setComponentHandler(ec, handler.iface()), Steinberg_kResultOk);
    ASSERT_EQ(vt->initialize(ec, nullptr), Steinberg_kResultOk);
    EXPECT_EQ(vt->setParamNormalized(ec, kRateId, 0.25), Steinberg_kResultOk);
    EXPECT_EQ(vt->setParamNormalized(ec, kAmountId, 0.75), Steinberg_kResultOk);
    EXPECT_EQ(handler.counts.otherCalls, 0);
    // The handler lives on this test's stack, while the controller is released later in TearDown,
    // so it has to be taken back before the test returns.
    EXPECT_EQ(vt->setComponentHandler(ec, nullptr), Steinberg_kResultOk);
    EXPECT_EQ(handler.counts.releases, 1);
}

TEST_F(ControllerLifecycle, NoOwnStateNoViewNoMidiMapping)
{
    EXPECT_EQ(vt->setState(ec, nullptr), Steinberg_kNotImplemented);
    EXPECT_EQ(vt->getState(ec, nullptr), Steinberg_kNotImplemented);
    for (const char* name : {"editor", "", "anything"}) EXPECT_EQ(vt->createView(ec, name), nullptr) << name;
    EXPECT_EQ(vt->createView(ec, nullptr), nullptr);

    void* mm = nullptr;
    ASSERT_EQ(vt->queryInterface(ec, Steinberg_Vst_IMidiMapping_iid.bytes, &mm), Steinberg_kResultOk);
    auto* midi = table<Steinberg_Vst_IMidiMapping>(mm);
    struct Assignment {
        Steinberg_int32 bus;
        Steinberg_int16 channel;
        Steinberg_Vst_CtrlNumber controller;
    };
    // Mixes ordinary and out-of-range buses, channels and controller numbers, such as channel -1
    // and bus -1; the answer must be the same for all of them.
    for (const Assignment& a :
         {Assignment{0, 0, 1}, Assignment{0, 15, 127}, Assignment{1, -1, 0}, Assignment{-1, 0, 128}}) {
        // A marker other than 0, so that a controller which clears the id on refusal is noticed as
        // well.
        Steinberg_Vst_ParamID id = 0xA5A5A5A5;
        EXPECT_EQ(midi->getMidiControllerAssignment(mm, a.bus, a.channel, a.controller, &id),
                  Steinberg_kInvalidArgument);
        EXPECT_EQ(id, 0xA5A5A5A5u) << "the id is left as it was";
    }
    // Both interfaces share one count: giving back the mapping leaves 1, the fixture's own
    // reference, which TearDown then releases.
    EXPECT_EQ(midi->release(mm), 1u);
}
