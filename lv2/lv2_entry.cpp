// The module's one export: the descriptor of its one plug-in.
#include <lv2/core/lv2.h>

#include "lv2/lv2_operations.h"
#include "lv2/lv2_plugin_uri.h"

namespace {

constexpr LV2_Descriptor descriptor = {
    .URI = dataLv2PluginUri.data(),
    .instantiate = lv2Instantiate,
    .connect_port = lv2ConnectPort,
    .activate = lv2Activate,
    .run = lv2Run,
    .deactivate = lv2Deactivate,
    .cleanup = lv2Cleanup,
    .extension_data = lv2ExtensionData,
};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) { return index == 0 ? &descriptor : nullptr; }
