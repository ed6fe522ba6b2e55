// The test module's exports and its classes: the audio classes of the
// flavour table, each with its controller class.
#include <iterator>

#include "tests/stereo_fx/stereo_fx_factory.h"

namespace stereofx {

namespace {

std::int32_t count() { return static_cast<std::int32_t>(std::size(kFlavours)); }
const Flavour& flavour(std::int32_t k) { return *kFlavours[static_cast<std::size_t>(k)]; }
void* create(std::int32_t k, bool processor)
{
    return processor ? createProcessor(flavour(k)) : createController(flavour(k));
}

constexpr FactoryClasses kClasses = {count, flavour, create};

}  // namespace

}  // namespace stereofx

// Keeps the three entry points visible to the loader even when the module is built with hidden
// symbols by default.
#define STEREO_FX_EXPORT __attribute__((visibility("default")))

extern "C" STEREO_FX_EXPORT Steinberg_IPluginFactory* GetPluginFactory()
{
    return stereofx::testFactory(stereofx::kClasses);
}
extern "C" STEREO_FX_EXPORT bool ModuleEntry(void*) { return true; }
extern "C" STEREO_FX_EXPORT bool ModuleExit() { return true; }
