#include "lv2/lv2_operations.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "dsp/fp_mode_guard.h"
#include "lv2/lv2_instance.h"
#include "lv2/lv2_ports.h"

namespace {

lv2Instance* instanceOf(LV2_Handle handle) { return static_cast<lv2Instance*>(handle); }

// A host's control value as the engine takes it: rounded and clamped as a
// plain value of the other format is (a NaN lands on the minimum), and told
// to the engine only when it differs from what the engine has.
void applyControls(lv2Instance* p)
{
    for (std::size_t k = 0; k < kParameterCount; ++k) {
        if (p->controls[k] == nullptr) continue;
        const parameterData& record = parameterInData[k];
        const float value = static_cast<float>(parameterAdjustPlain(record, *p->controls[k]));
        if (std::bit_cast<std::uint32_t>(value) == std::bit_cast<std::uint32_t>(p->told[k])) continue;
        p->told[k] = value;
        plugin_set_parameter(&p->engine, record.index, value);
    }
}

}  // namespace

LV2_Handle lv2Instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const*)
{
    const auto rate = static_cast<float>(sampleRate);
    if (!plugin_usable_sample_rate(rate)) return nullptr;
    auto* p = static_cast<lv2Instance*>(std::calloc(1, sizeof(lv2Instance)));
    if (p == nullptr) return nullptr;
    plugin_init(&p->engine);
    for (std::size_t k = 0; k < kParameterCount; ++k) {
        const parameterData& record = parameterInData[k];
        p->told[k] = static_cast<float>(record.def);
        plugin_set_parameter(&p->engine, record.index, p->told[k]);
    }
    // The rate is fixed for the instance's life: its block is taken once.
    plugin_set_sample_rate(&p->engine, rate);
    const std::size_t size = plugin_memory_size(&p->engine);
    if (size != 0) {
        p->mem = std::malloc(size);
        if (p->mem == nullptr) {
            std::free(p);
            return nullptr;
        }
        plugin_attach_memory(&p->engine, p->mem);
    }
    return p;
}

void lv2ConnectPort(LV2_Handle instance, std::uint32_t port, void* data)
{
    lv2Instance* p = instanceOf(instance);
    if (port == kLv2PortInput)
        p->input = static_cast<const float*>(data);
    else if (port == kLv2PortOutput)
        p->output = static_cast<float*>(data);
    else if (port >= kLv2FirstControlPort && port < kLv2PortCount)
        p->controls[port - kLv2FirstControlPort] = static_cast<const float*>(data);
}

void lv2Activate(LV2_Handle instance)
{
    lv2Instance* p = instanceOf(instance);
    plugin_reset(&p->engine);
    p->active = 1;
}

void lv2Run(LV2_Handle instance, std::uint32_t sampleCount)
{
    lv2Instance* p = instanceOf(instance);
    const FpModeGuard flushDenormals;
    applyControls(p);
    if (p->output == nullptr) return;
    if (p->active != 0 && p->input != nullptr) {
        plugin_process(&p->engine, &p->input, &p->output, sampleCount);
    } else if (sampleCount != 0) {
        // Not running (a host that skipped activate): silence, not an
        // uncleared delay line.
        std::memset(p->output, 0, std::size_t{sampleCount} * sizeof(float));
    }
}

void lv2Deactivate(LV2_Handle instance) { instanceOf(instance)->active = 0; }

void lv2Cleanup(LV2_Handle instance)
{
    lv2Instance* p = instanceOf(instance);
    std::free(p->mem);
    std::free(p);
}

const void* lv2ExtensionData(const char*) { return nullptr; }
