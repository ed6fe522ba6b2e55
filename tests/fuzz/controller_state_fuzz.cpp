// The controller's setComponentState over hostile streams and bytes: a
// refused state changes nothing, an accepted one leaves both parameters at
// values in range, and the stream is never written.
#include <cstdint>

#include "host/session/memory_stream.h"
#include "tests/fuzz/stream_faults.h"
#include "tests/fuzz/fuzz_plugin.h"

using namespace qvfuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    auto* ec = create<Steinberg_Vst_IEditController>(kControllerCid, Steinberg_Vst_IEditController_iid);
    ec->lpVtbl->initialize(ec, nullptr);
    // Values away from the defaults, so a refused load that changed them shows.
    ec->lpVtbl->setParamNormalized(ec, kRateId, 0.25);
    ec->lpVtbl->setParamNormalized(ec, kAmountId, 0.75);
    const double rateBefore = ec->lpVtbl->getParamNormalized(ec, kRateId);
    const double amountBefore = ec->lpVtbl->getParamNormalized(ec, kAmountId);

    qvhost::MemoryStream state;
    takeStreamFaults(state, in);
    const Steinberg_tresult r = ec->lpVtbl->setComponentState(ec, state.stream());
    QV_FUZZ_CHECK(r == Steinberg_kResultOk || r == Steinberg_kResultFalse);
    QV_FUZZ_CHECK(state.writes == 0);
    const double rate = ec->lpVtbl->getParamNormalized(ec, kRateId);
    const double amount = ec->lpVtbl->getParamNormalized(ec, kAmountId);
    if (r != Steinberg_kResultOk) {
        QV_FUZZ_CHECK(rate == rateBefore && amount == amountBefore);
    } else {
        // The stored plain values are clamped to the ranges: normalized 0 to 1.
        QV_FUZZ_CHECK(rate >= 0.0 && rate <= 1.0 + 1e-12);
        QV_FUZZ_CHECK(amount >= 0.0 && amount <= 1.0);
    }

    ec->lpVtbl->terminate(ec);
    QV_FUZZ_CHECK(ec->lpVtbl->release(ec) == 0);
    return 0;
}
