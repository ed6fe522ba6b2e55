/*
 * Names the null entries in a plug-in's component, processor and controller function tables. The
 * three public functions take the table pointer out of the object they are given and hand it to
 * emptySlots together with the matching name list. emptySlots gets the null positions from
 * nullSlots and turns them into names by index, so the lists and the table structs have to keep
 * the same order.
 */
#include "host/session/table_slots.h"

namespace qvhost {

namespace {

template <class Table>
std::vector<std::string> emptySlots(const Table* table, const char* const* names, std::size_t count)
{
    // nullSlots reads memory straight from this pointer, so a missing table has to be answered
    // first.
    if (table == nullptr) return {"the whole table"};
    std::vector<std::string> empty;
    // A null at position 5 of the component table gives "getControllerClassId"; a position past
    // the list, such as 14 there, gives "slot 14" instead of reading beyond the array.
    for (std::size_t i : nullSlots(table)) empty.push_back(i < count ? names[i] : "slot " + std::to_string(i));
    return empty;
}

// The position in the list is the lookup key: a name dropped or moved here would mislabel the
// slots after it.
constexpr const char* kComponentSlots[] = {
    "queryInterface",       "addRef",    "release",     "initialize", "terminate",
    "getControllerClassId", "setIoMode", "getBusCount", "getBusInfo", "getRoutingInfo",
    "activateBus",          "setActive", "setState",    "getState"};
constexpr const char* kProcessorSlots[] = {"queryInterface",    "addRef",
                                           "release",           "setBusArrangements",
                                           "getBusArrangement", "canProcessSampleSize",
                                           "getLatencySamples", "setupProcessing",
                                           "setProcessing",     "process",
                                           "getTailSamples"};
constexpr const char* kControllerSlots[] = {"queryInterface",
                                            "addRef",
                                            "release",
                                            "initialize",
                                            "terminate",
                                            "setComponentState",
                                            "setState",
                                            "getState",
                                            "getParameterCount",
                                            "getParameterInfo",
                                            "getParamStringByValue",
                                            "getParamValueByString",
                                            "normalizedParamToPlain",
                                            "plainParamToNormalized",
                                            "getParamNormalized",
                                            "setParamNormalized",
                                            "setComponentHandler",
                                            "createView"};

}  // namespace

std::vector<std::string> emptyComponentSlots(const Steinberg_Vst_IComponent* component)
{
    // The object itself is dereferenced here and must not be null; its table pointer may be.
    return emptySlots(component->lpVtbl, kComponentSlots, std::size(kComponentSlots));
}
std::vector<std::string> emptyProcessorSlots(const Steinberg_Vst_IAudioProcessor* processor)
{
    return emptySlots(processor->lpVtbl, kProcessorSlots, std::size(kProcessorSlots));
}
std::vector<std::string> emptyControllerSlots(const Steinberg_Vst_IEditController* controller)
{
    return emptySlots(controller->lpVtbl, kControllerSlots, std::size(kControllerSlots));
}

}  // namespace qvhost
