// The factory of the test modules (the IPluginFactory2 form): each audio
// class of a module's table followed by its controller class. A module
// gives its classes and how to make their objects; the factory does the rest.
#pragma once

#include <cstdint>

#include "tests/stereo_fx/stereo_fx_classes.h"

namespace stereofx {

struct FactoryClasses {
    std::int32_t (*count)();                          // audio classes
    const Flavour& (*flavour)(std::int32_t k);        // the k-th audio class
    void* (*create)(std::int32_t k, bool processor);  // null when the heap is exhausted
};

// The factory over `classes`, which must outlive it.
Steinberg_IPluginFactory* testFactory(const FactoryClasses& classes);

}  // namespace stereofx
