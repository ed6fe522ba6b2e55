// Shared by the host-level tests: the built bundle, loaded once per test
// program through its exports, and small helpers for calling function tables.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "abi/vst3_abi.h"
#include "host/session/module_loader.h"
#include "host/session/plugin_class.h"

namespace qvtest {

// Bundle folder under test: $QV_BUNDLE, else the one this build made.
std::string bundlePath();

// The loaded module, opened on first use and kept for the whole program.
qvhost::LoadedModule& module();
Steinberg_IPluginFactory3* factory();
// The module's one audio processor class, as the host's sessions take it.
qvhost::PluginClass audioClass();

// The function table behind an interface pointer.
template <class Interface>
auto table(void* iface)
{
    return static_cast<Interface*>(iface)->lpVtbl;
}

// Count of an object as its own addRef/release report it (net unchanged).
Steinberg_uint32 countOf(void* iface);

// Creates an instance of a class through the factory; null on failure.
void* create(const QvTuid& cid, const QvTuid& iid);

// A record pre-filled with a marker byte, so a test sees which bytes the
// module wrote.
inline constexpr unsigned char kMarker = 0xA5;
template <class T>
T marked()
{
    T value;
    std::memset(static_cast<void*>(&value), kMarker, sizeof(T));
    return value;
}

// True when bytes [from, to) of the record still hold the marker.
template <class T>
bool untouched(const T& record, std::size_t from = 0, std::size_t to = sizeof(T))
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = from; i < to; ++i)
        if (bytes[i] != kMarker) return false;
    return true;
}

}  // namespace qvtest
