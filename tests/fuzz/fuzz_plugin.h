// The module's classes, made through its exported factory as a host makes
// them; the fuzz targets link the module's code and talk to it only through
// the function tables.
#pragma once

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <cstdlib>

#include "abi/vst3_abi.h"

extern "C" Steinberg_IPluginFactory* SMTG_STDCALL GetPluginFactory();
extern "C" void TCharToD(const Steinberg_Vst_TChar* string, double* value);

namespace qvfuzz {

inline constexpr QvTuid kProcessorCid = qvTuidFromText("DBB69834-0703-48D2-8F16-98C599CCBB0D");
inline constexpr QvTuid kControllerCid = qvTuidFromText("461B91DD-1FB6-4AA9-B1B5-846A929E886E");
inline constexpr Steinberg_Vst_ParamID kRateId = 0x6840F1E0;
inline constexpr Steinberg_Vst_ParamID kAmountId = 0x38F50098;

template <class Interface>
Interface* create(const QvTuid& cid, const QvTuid& iid)
{
    Steinberg_IPluginFactory* f = GetPluginFactory();
    void* obj = nullptr;
    if (f->lpVtbl->createInstance(f, cid.bytes, iid.bytes, &obj) != Steinberg_kResultOk || obj == nullptr) std::abort();
    return static_cast<Interface*>(obj);
}

template <class Interface>
Interface* query(void* object, const QvTuid& iid)
{
    void* obj = nullptr;
    if (static_cast<Steinberg_FUnknown*>(object)->lpVtbl->queryInterface(object, iid.bytes, &obj) !=
        Steinberg_kResultOk)
        std::abort();
    return static_cast<Interface*>(obj);
}

// One initialized controller for the whole run, made on the first call.
inline Steinberg_Vst_IEditController* sharedController()
{
    static Steinberg_Vst_IEditController* ec = [] {
        auto* c = create<Steinberg_Vst_IEditController>(kControllerCid, Steinberg_Vst_IEditController_iid);
        c->lpVtbl->initialize(c, nullptr);
        return c;
    }();
    return ec;
}

// A finding the sanitizers cannot see: a broken promise of the module. The
// message goes where the sanitizers report, which stays open when the fuzzer
// silences the libraries' chatter on stderr.
#define QV_FUZZ_CHECK(condition)                                                                               \
    do {                                                                                                       \
        if (!(condition)) {                                                                                    \
            char message[512];                                                                                 \
            std::snprintf(message, sizeof message, "%s:%d: check failed: %s", __FILE__, __LINE__, #condition); \
            __sanitizer_report_error_summary(message);                                                         \
            std::abort();                                                                                      \
        }                                                                                                      \
    } while (0)

}  // namespace qvfuzz
