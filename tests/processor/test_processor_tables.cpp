// Every slot of the processor's three function tables is filled, seen from a
// host: through each interface the factory's processor answers.
#include <gtest/gtest.h>

#include "tests/processor/processor_host.h"
#include "tests/support/plugin_bundle.h"

using namespace qvtest;

namespace {

struct TableRow {
    const char* name;
    const QvTuid* iid;
    std::size_t slots;  // function pointers in the table
};

const TableRow kTables[] = {
    {"IComponent", &Steinberg_Vst_IComponent_iid, sizeof(Steinberg_Vst_IComponentVtbl) / sizeof(void*)},
    {"IAudioProcessor", &Steinberg_Vst_IAudioProcessor_iid, sizeof(Steinberg_Vst_IAudioProcessorVtbl) / sizeof(void*)},
    {"IProcessContextRequirements", &Steinberg_Vst_IProcessContextRequirements_iid,
     sizeof(Steinberg_Vst_IProcessContextRequirementsVtbl) / sizeof(void*)},
};

}  // namespace

TEST(ProcessorTables, NoSlotOfAnyTableIsNull)
{
    void* record = create(kProcessorCid, Steinberg_FUnknown_iid);
    ASSERT_NE(record, nullptr);
    for (const TableRow& row : kTables) {
        void* iface = nullptr;
        ASSERT_EQ(table<Steinberg_FUnknown>(record)->queryInterface(record, row.iid->bytes, &iface),
                  Steinberg_kResultOk)
            << row.name;
        const auto* slots = *static_cast<void* const* const*>(iface);
        for (std::size_t i = 0; i < row.slots; ++i) EXPECT_NE(slots[i], nullptr) << row.name << " slot " << i;
        table<Steinberg_FUnknown>(iface)->release(iface);
    }
    EXPECT_EQ(table<Steinberg_FUnknown>(record)->release(record), 0u);
}
