// Every slot of the processor's three function tables is filled, seen from a
// host: through each interface the factory's processor answers.
#include <gtest/gtest.h>

#include "host/session/table_slots.h"
#include "tests/processor/processor_host.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

template <class Interface>
std::vector<std::size_t> nullSlotsOf(void* iface)
{
    // Each instantiation casts to its own table type but has the same signature, so the rows can
    // hold plain function pointers.
    return qvhost::nullSlots(table<Interface>(iface));
}

struct TableRow {
    const char* name;
    const QvTuid* iid;
    std::vector<std::size_t> (*nullSlots)(void* iface);
};

const TableRow kTables[] = {
    {"IComponent", &Steinberg_Vst_IComponent_iid, nullSlotsOf<Steinberg_Vst_IComponent>},
    {"IAudioProcessor", &Steinberg_Vst_IAudioProcessor_iid, nullSlotsOf<Steinberg_Vst_IAudioProcessor>},
    {"IProcessContextRequirements", &Steinberg_Vst_IProcessContextRequirements_iid,
     nullSlotsOf<Steinberg_Vst_IProcessContextRequirements>},
};

}  // namespace

TEST(ProcessorTables, NoSlotOfAnyTableIsNull)
{
    void* record = create(kProcessorCid, Steinberg_FUnknown_iid);
    ASSERT_NE(record, nullptr);
    for (const TableRow& row : kTables) {
        void* iface = nullptr;
        // A successful query adds a reference to the processor, which the release at the end of
        // the loop gives back through the same interface pointer.
        ASSERT_EQ(table<Steinberg_FUnknown>(record)->queryInterface(record, row.iid->bytes, &iface),
                  Steinberg_kResultOk)
            << row.name;
        EXPECT_EQ(row.nullSlots(iface), std::vector<std::size_t>{}) << row.name << ": null slots";
        table<Steinberg_FUnknown>(iface)->release(iface);
    }
    // Zero proves that the references balance: one from create and one per queried interface,
    // whichever of the three tables it was released through.
    EXPECT_EQ(table<Steinberg_FUnknown>(record)->release(record), 0u);
}
