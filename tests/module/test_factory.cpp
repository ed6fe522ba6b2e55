// The factory and the object conventions, seen from a host: only the bundle's
// exports and function tables are used.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "generated/qv_version.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

constexpr QvTuid kProcessorCid = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");
constexpr QvTuid kControllerCid = qvTuidFromText("461B91DD-1FB6-4AA9-B1B5-846A929E886E");

// Checks that `field` holds `text`, its zero, and the marker behind it.
template <std::size_t N>
void expectText(const char (&field)[N], const char* text, const char* what)
{
    // The field must come from a struct filled by marked<>(), or the last loop has nothing to
    // find. For "abc" in a char[8], the zero is expected at index 3 and the marker at 4 to 7.
    const std::size_t len = std::strlen(text);
    ASSERT_LT(len, N) << what;
    EXPECT_EQ(std::string(field, len), text) << what;
    EXPECT_EQ(field[len], '\0') << what;
    // Plain char may be signed, so the byte is compared as unsigned.
    for (std::size_t i = len + 1; i < N; ++i)
        ASSERT_EQ(static_cast<unsigned char>(field[i]), kMarker) << what << ": byte " << i << " written";
}

// A UTF-16 field copied whole: the text, then zeros to the end.
template <std::size_t N>
void expectWhole(const char16_t (&field)[N], const char16_t* text, const char* what)
{
    std::size_t i = 0;
    for (; text[i] != 0; ++i) ASSERT_EQ(field[i], text[i]) << what << ": unit " << i;
    // The index carries on from the text loop, so this covers the terminator and the whole tail.
    for (; i < N; ++i) ASSERT_EQ(field[i], 0) << what << ": unit " << i << " not zero";
}

// The UTF-16 counterpart of expectText: one zero unit ends the text and the rest keeps its marker.
template <std::size_t N>
void expectTextW(const char16_t (&field)[N], const char16_t* text, const char* what)
{
    std::size_t i = 0;
    for (; text[i] != 0; ++i) ASSERT_EQ(field[i], text[i]) << what;
    EXPECT_EQ(field[i], 0) << what;
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    // The marker is a byte pattern, so the tail is checked by bytes. A text of 3 units plus its
    // zero takes 8 bytes, and the check starts at byte 8.
    for (std::size_t b = (i + 1) * 2; b < N * 2; ++b) ASSERT_EQ(bytes[b], kMarker) << what << ": byte " << b;
}

// Short because each call through the function table names the object twice, once to reach the
// table and once as the first argument.
Steinberg_IPluginFactory3* f() { return factory(); }

// What the three class info calls must report for one class; each test reads the columns its
// struct has.
struct ClassExpectation {
    const QvTuid* cid;
    const char* category;
    const char* name;
    const char16_t* nameW;
    Steinberg_uint32 classFlags;
    const char* subCategories;
};

// The order matters: a row's position is the class index passed to the factory.
const ClassExpectation kClasses[] = {
    {&kProcessorCid, "Audio Module Class", "Quorvel vibrato example", u"Quorvel vibrato example", 1, "Fx|Modulation"},
    {&kControllerCid, "Component Controller Class", "Quorvel vibrato example Controller",
     u"Quorvel vibrato example Controller", 0, ""},
};

}  // namespace

TEST(Factory, GetPluginFactoryAlwaysGivesTheSameStaticObject)
{
    auto get = reinterpret_cast<QvGetPluginFactoryFn>(module().symbol("GetPluginFactory"));
    ASSERT_NE(get, nullptr);
    Steinberg_IPluginFactory3* first = get();
    EXPECT_EQ(get(), first);
    // Both calls answer 1 on each round, so the static object keeps no running count and a host's
    // extra release cannot end it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first->lpVtbl->addRef(first), 1u);
        EXPECT_EQ(first->lpVtbl->release(first), 1u);
    }
    // The factory's whole interface chain is answered with one and the same pointer.
    for (const QvTuid* iid : {&Steinberg_FUnknown_iid, &Steinberg_IPluginFactory_iid, &Steinberg_IPluginFactory2_iid,
                              &Steinberg_IPluginFactory3_iid}) {
        void* obj = nullptr;
        EXPECT_EQ(first->lpVtbl->queryInterface(first, iid->bytes, &obj), Steinberg_kResultOk);
        EXPECT_EQ(obj, first);
    }
    // The variable's own address serves as a non-null start value, so the null afterwards must
    // have been written by the refusal.
    void* obj = &obj;
    EXPECT_EQ(first->lpVtbl->queryInterface(first, Steinberg_Vst_IComponent_iid.bytes, &obj), Steinberg_kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(first->lpVtbl->setHostContext(first, nullptr), Steinberg_kNotImplemented);
}

TEST(Factory, FactoryInfoWritesTextsWithTheirZeroOnly)
{
    // The marker has to be in place before the call, since expectText also checks that the bytes
    // behind each text were left alone.
    auto info = marked<Steinberg_PFactoryInfo>();
    ASSERT_EQ(f()->lpVtbl->getFactoryInfo(f(), &info), Steinberg_kResultOk);
    expectText(info.vendor, "Kelvidor", "vendor");
    expectText(info.url, "https://www.kelvidor.example", "url");
    expectText(info.email, "plugins@kelvidor.example", "email");
    EXPECT_EQ(info.flags, 16);
}

TEST(Factory, ClassInfoOfBothClasses)
{
    // This count is the bound of the index loops here and in the next two tests.
    EXPECT_EQ(f()->lpVtbl->countClasses(f()), 2);
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE("class " + std::to_string(index));
        const ClassExpectation& c = kClasses[index];
        auto info = marked<Steinberg_PClassInfo>();
        ASSERT_EQ(f()->lpVtbl->getClassInfo(f(), index, &info), Steinberg_kResultOk);
        // A class identifier is 16 raw bytes without a terminator, so it is compared as memory and
        // not with expectText.
        EXPECT_EQ(std::memcmp(info.cid, c.cid->bytes, 16), 0);
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        expectText(info.category, c.category, "category");
        expectText(info.name, c.name, "name");
    }
}

TEST(Factory, ClassInfo2OfBothClasses)
{
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE("class " + std::to_string(index));
        const ClassExpectation& c = kClasses[index];
        auto info = marked<Steinberg_PClassInfo2>();
        ASSERT_EQ(f()->lpVtbl->getClassInfo2(f(), index, &info), Steinberg_kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, c.cid->bytes, 16), 0);
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        expectText(info.category, c.category, "category");
        expectText(info.name, c.name, "name");
        EXPECT_EQ(info.classFlags, c.classFlags);
        expectText(info.subCategories, c.subCategories, "subCategories");
        expectText(info.vendor, "", "vendor");
        expectText(info.version, QV_VERSION_TEXT, "version");
        // This text differs from the wide one in the Unicode test below, so a change to one does
        // not carry over to the other.
        expectText(info.sdkVersion, "VST VST 3.7.12 | Zintra", "sdkVersion");
    }
}

// The struct mixes two ways of filling: the narrow fields and the wide vendor stop at their zero,
// while the wide name and both versions are zero-filled to the end. A host comparing whole structs
// would see the difference, so each field has its own helper.
TEST(Factory, ClassInfoUnicodeCopiesTheWideTextsWhole)
{
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE("class " + std::to_string(index));
        const ClassExpectation& c = kClasses[index];
        auto info = marked<Steinberg_PClassInfoW>();
        ASSERT_EQ(f()->lpVtbl->getClassInfoUnicode(f(), index, &info), Steinberg_kResultOk);
        EXPECT_EQ(std::memcmp(info.cid, c.cid->bytes, 16), 0);
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        expectText(info.category, c.category, "category");
        expectWhole(info.name, c.nameW, "name");
        EXPECT_EQ(info.classFlags, c.classFlags);
        expectText(info.subCategories, c.subCategories, "subCategories");
        expectTextW(info.vendor, u"", "vendor");
        // Joining the narrow macro to an empty u"" literal makes the whole text UTF-16 at compile
        // time.
        expectWhole(info.version, u"" QV_VERSION_TEXT, "version");
        expectWhole(info.sdkVersion, u"VST 3.7.12", "sdkVersion");
    }
}

// The other tests build their expected identifiers with qvTuidFromText, so an error in that
// conversion could cancel out. Literal bytes are used here instead. The processor's text starts
// with DBB69834: Windows stores this first group as a little-endian 32-bit number, giving 34 98 B6
// DB, and other platforms keep the order of the text.
TEST(Factory, ClassIdsAreInThePlatformByteOrder)
{
    auto info = marked<Steinberg_PClassInfo>();
    ASSERT_EQ(f()->lpVtbl->getClassInfo(f(), 0, &info), Steinberg_kResultOk);
    const auto* b = reinterpret_cast<const unsigned char*>(info.cid);
#if defined(_WIN32)
    const unsigned char first[4] = {0x34, 0x98, 0xB6, 0xDB};
#else
    const unsigned char first[4] = {0xDB, 0xB6, 0x98, 0x34};
#endif
    EXPECT_EQ(std::memcmp(b, first, 4), 0);
}

TEST(Factory, ClassIndexOutOfRangeIsRefusedAndNothingWritten)
{
    // With two classes, 2 is the first index past the end. The negative values catch a check that
    // has only an upper bound.
    for (Steinberg_int32 index : {2, -1, 1000, INT32_MIN}) {
        SCOPED_TRACE(index);
        auto info1 = marked<Steinberg_PClassInfo>();
        auto info2 = marked<Steinberg_PClassInfo2>();
        auto infoW = marked<Steinberg_PClassInfoW>();
        EXPECT_EQ(f()->lpVtbl->getClassInfo(f(), index, &info1), Steinberg_kInvalidArgument);
        EXPECT_EQ(f()->lpVtbl->getClassInfo2(f(), index, &info2), Steinberg_kInvalidArgument);
        EXPECT_EQ(f()->lpVtbl->getClassInfoUnicode(f(), index, &infoW), Steinberg_kInvalidArgument);
        // A refused call must leave even the first byte alone, so the whole struct is compared
        // with its marker.
        EXPECT_TRUE(untouched(info1));
        EXPECT_TRUE(untouched(info2));
        EXPECT_TRUE(untouched(infoW));
    }
}

namespace {

// Every identifier a test asks for, with the slot each object answers it with
// (-1: no such interface).
struct IidRow {
    const char* name;
    const QvTuid* iid;
    int processorSlot;
    int controllerSlot;
    // Creation has its own column because the controller is stricter there: IMidiMapping is
    // reached by queryInterface at slot 1, but createInstance refuses it.
    int controllerCreateSlot;
};

// These hold the right identifier in the byte order the platform does not use, so they must match
// no interface.
constexpr QvTuid kOtherOrderIComponent =
    qvTuidFromText("E831FF31-F2D5-4301-928E-BBEE25697802", QV_COM_COMPATIBLE ? QvTuidOrder::text : QvTuidOrder::com);
constexpr QvTuid kOtherOrderIEditController =
    qvTuidFromText("DCD7BBE3-7742-448D-A874-AACC979C759E", QV_COM_COMPATIBLE ? QvTuidOrder::text : QvTuidOrder::com);

// IPluginBase shares slot 0 with IComponent and IEditController, since both derive from it and one
// table serves the base as well.
const IidRow kIids[] = {
    {"FUnknown", &Steinberg_FUnknown_iid, 0, 0, 0},
    {"IPluginBase", &Steinberg_IPluginBase_iid, 0, 0, 0},
    {"IComponent", &Steinberg_Vst_IComponent_iid, 0, -1, -1},
    {"IAudioProcessor", &Steinberg_Vst_IAudioProcessor_iid, 1, -1, -1},
    {"IProcessContextRequirements", &Steinberg_Vst_IProcessContextRequirements_iid, 2, -1, -1},
    {"IEditController", &Steinberg_Vst_IEditController_iid, -1, 0, 0},
    {"IMidiMapping", &Steinberg_Vst_IMidiMapping_iid, -1, 1, -1},
    {"IPluginFactory", &Steinberg_IPluginFactory_iid, -1, -1, -1},
    {"IPluginFactory3", &Steinberg_IPluginFactory3_iid, -1, -1, -1},
    {"IBStream", &Steinberg_IBStream_iid, -1, -1, -1},
    {"IConnectionPoint", &Steinberg_Vst_IConnectionPoint_iid, -1, -1, -1},
    {"IUnitInfo", &Steinberg_Vst_IUnitInfo_iid, -1, -1, -1},
    {"IComponent in the other byte order", &kOtherOrderIComponent, -1, -1, -1},
    {"IEditController in the other byte order", &kOtherOrderIEditController, -1, -1, -1},
};

struct ObjectKind {
    const char* name;
    const QvTuid* cid;
    int interfaceCount;
    // A pointer to member picks the IidRow column that holds this object's queryInterface answers,
    // so one loop can serve both objects.
    int IidRow::*slot;
};
const ObjectKind kObjects[] = {
    {"processor", &kProcessorCid, 3, &IidRow::processorSlot},
    {"controller", &kControllerCid, 2, &IidRow::controllerSlot},
};

// An object begins with its table pointers side by side, and the address of each is an interface
// pointer. With 8-byte pointers, slot 2 lies 16 bytes behind the record.
void* interfaceOf(void* record, int slot) { return static_cast<char*>(record) + slot * sizeof(void*); }

}  // namespace

TEST(Factory, CreateInstanceHandsOutTheAskedInterfaceWithOneReference)
{
    for (const ObjectKind& object : kObjects) {
        for (const IidRow& row : kIids) {
            SCOPED_TRACE(std::string(object.name) + " created as " + row.name);
            // Only the controller has a separate column for creation; the processor answers both
            // calls alike.
            const int slot = object.cid == &kProcessorCid ? row.processorSlot : row.controllerCreateSlot;
            void* obj = &obj;  // sentinel: must stay when refused
            const Steinberg_tresult result = f()->lpVtbl->createInstance(f(), object.cid->bytes, row.iid->bytes, &obj);
            if (slot < 0) {
                EXPECT_EQ(result, Steinberg_kNoInterface);
                // A known class with a refused interface leaves the output alone. An unknown class
                // writes null instead, as the next test shows.
                EXPECT_EQ(obj, &obj);
                continue;
            }
            ASSERT_EQ(result, Steinberg_kResultOk);
            ASSERT_NE(obj, nullptr);
            EXPECT_EQ(countOf(obj), 1u);
            // The record's address is the pointer FUnknown gives.
            void* unknown = nullptr;
            ASSERT_EQ(table<Steinberg_FUnknown>(obj)->queryInterface(obj, Steinberg_FUnknown_iid.bytes, &unknown),
                      Steinberg_kResultOk);
            // The distance between the two pointers shows which table was handed out: 0 for slot
            // 0, one pointer size for slot 1.
            EXPECT_EQ(static_cast<char*>(obj) - static_cast<char*>(unknown),
                      static_cast<std::ptrdiff_t>(slot * sizeof(void*)));
            EXPECT_EQ(countOf(obj), 2u);
            // The reference taken through FUnknown is given back first, so the release below is
            // the last one and must return 0.
            table<Steinberg_FUnknown>(unknown)->release(unknown);
            EXPECT_EQ(table<Steinberg_FUnknown>(obj)->release(obj), 0u);
        }
    }
}

TEST(Factory, CreateInstanceWithAnUnknownClassWritesNull)
{
    const QvTuid unknownClass = qvTuidFromText("01234567-89AB-CDEF-0123-456789ABCDEF");
    // An interface identifier is no class identifier, even when the class implements that
    // interface.
    for (const QvTuid* cid : {&unknownClass, &Steinberg_Vst_IComponent_iid, &kOtherOrderIComponent}) {
        void* obj = &obj;
        EXPECT_EQ(f()->lpVtbl->createInstance(f(), cid->bytes, Steinberg_FUnknown_iid.bytes, &obj),
                  Steinberg_kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    // The class identifiers in the other platform's order are unknown classes.
    const QvTuid otherOrderProcessor = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D",
                                                      QV_COM_COMPATIBLE ? QvTuidOrder::text : QvTuidOrder::com);
    void* obj = &obj;
    EXPECT_EQ(f()->lpVtbl->createInstance(f(), otherOrderProcessor.bytes, Steinberg_FUnknown_iid.bytes, &obj),
              Steinberg_kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(Factory, QueryInterfaceFromEveryInterfaceOfBothObjects)
{
    for (const ObjectKind& object : kObjects) {
        // FUnknown sits in slot 0, so the pointer returned here is also the start of the record
        // that interfaceOf counts from.
        void* record = create(*object.cid, Steinberg_FUnknown_iid);
        ASSERT_NE(record, nullptr);
        // Each interface is asked for each identifier, because the answer must not depend on the
        // pointer the host happens to hold.
        for (int from = 0; from < object.interfaceCount; ++from) {
            void* asked = interfaceOf(record, from);
            for (const IidRow& row : kIids) {
                SCOPED_TRACE(std::string(object.name) + ", interface " + std::to_string(from) + ", asking for " +
                             row.name);
                const int slot = row.*object.slot;
                const Steinberg_uint32 before = countOf(record);
                void* obj = &obj;
                const Steinberg_tresult result =
                    table<Steinberg_FUnknown>(asked)->queryInterface(asked, row.iid->bytes, &obj);
                if (slot < 0) {
                    EXPECT_EQ(result, Steinberg_kNoInterface);
                    // Unlike createInstance, queryInterface clears the output when it refuses, and
                    // it must take no reference.
                    EXPECT_EQ(obj, nullptr);
                    EXPECT_EQ(countOf(record), before);
                    continue;
                }
                EXPECT_EQ(result, Steinberg_kResultOk);
                EXPECT_EQ(obj, interfaceOf(record, slot));
                EXPECT_EQ(countOf(record), before + 1);
                // Giving the reference back keeps the count level from row to row, so the final
                // release can return 0.
                table<Steinberg_FUnknown>(obj)->release(obj);
            }
        }
        EXPECT_EQ(table<Steinberg_FUnknown>(record)->release(record), 0u);
    }
}

TEST(Factory, OneCountServesEveryInterfaceAndTheLastReleaseFrees)
{
    for (const ObjectKind& object : kObjects) {
        SCOPED_TRACE(object.name);
        void* record = create(*object.cid, Steinberg_FUnknown_iid);
        ASSERT_NE(record, nullptr);
        // The first and the last interface are used in turn. The count goes 1, 2, 3, 2, 1, 0
        // across both, which separate counts could not produce.
        void* last = interfaceOf(record, object.interfaceCount - 1);
        EXPECT_EQ(table<Steinberg_FUnknown>(record)->addRef(record), 2u);
        EXPECT_EQ(table<Steinberg_FUnknown>(last)->addRef(last), 3u);
        EXPECT_EQ(table<Steinberg_FUnknown>(record)->release(record), 2u);
        EXPECT_EQ(table<Steinberg_FUnknown>(last)->release(last), 1u);
        EXPECT_EQ(table<Steinberg_FUnknown>(last)->release(last), 0u);  // frees; sanitizers catch a leak or reuse
    }
}
