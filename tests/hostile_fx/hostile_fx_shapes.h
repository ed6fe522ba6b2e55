// The hostile test module's classes: each is the second plug-in's stereo
// level with one of its calls answered the hostile way.
#pragma once

#include <cstdint>

#include "tests/stereo_fx/stereo_fx_classes.h"

namespace hostilefx {

enum class Shape {
    busCount,          // 2^31 - 1 audio output buses
    parameterCount,    // 2^31 - 1 parameters
    wideChannels,      // buses of 2^31 - 1 channels
    negativeChannels,  // buses of -1 channels
    manyParameters,    // 100000 parameters, every one automatable
    hangs,             // setActive(true) never returns
    crashes,           // process crashes on a block with samples
};

struct ShapeClass {
    Shape shape;
    stereofx::Flavour flavour;
};

inline constexpr std::int32_t kManyParameters = 100000;

// Every class, in the factory's order.
const ShapeClass* shapeClasses(std::int32_t& count);

// Objects of a class with the shape's calls put in; null when the heap is
// exhausted.
void* createShapedProcessor(const ShapeClass& c);
void* createShapedController(const ShapeClass& c);

}  // namespace hostilefx
