// The hostile test module's exports and its classes: each shape's audio
// class and its controller class.
#include "tests/hostile_fx/hostile_fx_shapes.h"
#include "tests/stereo_fx/stereo_fx_factory.h"

namespace hostilefx {

namespace {

// k is not checked: it must be at least 0 and below count().
const ShapeClass& shapeClass(std::int32_t k)
{
    std::int32_t count = 0;
    return shapeClasses(count)[k];
}
std::int32_t count()
{
    std::int32_t n = 0;
    shapeClasses(n);
    return n;
}
const stereofx::Flavour& flavour(std::int32_t k) { return shapeClass(k).flavour; }
// The factory's index picks the row, and the flag picks which of its two objects is made.
void* create(std::int32_t k, bool processor)
{
    return processor ? createShapedProcessor(shapeClass(k)) : createShapedController(shapeClass(k));
}

constexpr stereofx::FactoryClasses kClasses = {count, flavour, create};

}  // namespace

}  // namespace hostilefx

#define HOSTILE_FX_EXPORT __attribute__((visibility("default")))

// A VST 3 host finds this function by its plain name, so it needs C linkage and default
// visibility.
extern "C" HOSTILE_FX_EXPORT Steinberg_IPluginFactory* GetPluginFactory()
{
    return stereofx::testFactory(hostilefx::kClasses);
}
extern "C" HOSTILE_FX_EXPORT bool ModuleEntry(void*) { return true; }
extern "C" HOSTILE_FX_EXPORT bool ModuleExit() { return true; }
