// Empty slots of a plug-in's function tables, named for the checks' messages:
// a host that calls through a null slot crashes instead of reporting it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "abi/vst3_abi.h"

namespace qvhost {

// Positions of the null slots of a function table, a record of nothing but
// function pointers; empty when every slot is filled.
template <class Table>
std::vector<std::size_t> nullSlots(const Table* table)
{
    static_assert(sizeof(Table) % sizeof(void*) == 0);
    std::vector<std::size_t> empty;
    const auto* bytes = reinterpret_cast<const unsigned char*>(table);
    for (std::size_t i = 0; i < sizeof(Table) / sizeof(void*); ++i) {
        std::uintptr_t slot = 0;
        std::memcpy(&slot, bytes + i * sizeof(void*), sizeof(slot));
        if (slot == 0) empty.push_back(i);
    }
    return empty;
}

// Names of the slots that a function table leaves empty; "the whole table"
// when there is no table at all.
std::vector<std::string> emptyComponentSlots(const Steinberg_Vst_IComponent* component);
std::vector<std::string> emptyProcessorSlots(const Steinberg_Vst_IAudioProcessor* processor);
std::vector<std::string> emptyControllerSlots(const Steinberg_Vst_IEditController* controller);

}  // namespace qvhost
