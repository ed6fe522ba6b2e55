// Value text both ways. The fuzzer's bytes as UTF-16 text, read by TCharToD
// and the controller's getParamValueByString; and as a normalized value,
// written by getParamStringByValue into exactly 128 units and read back.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "tests/fuzz/fuzz_input.h"
#include "tests/fuzz/fuzz_plugin.h"

using namespace qvfuzz;

namespace {

constexpr std::size_t kUnits = 128;

// "-"? digits "." digit digit, or nan, inf, -inf: the only texts there are.
bool wellFormed(const std::u16string& text)
{
    if (text == u"nan" || text == u"inf" || text == u"-inf") return true;
    std::size_t i = text.size() > 0 && text[0] == u'-' ? 1 : 0;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') ++i;
    if (i == digits || i + 3 != text.size() || text[i] != u'.') return false;
    return text[i + 1] >= u'0' && text[i + 1] <= u'9' && text[i + 2] >= u'0' && text[i + 2] <= u'9';
}

void textToValue(Steinberg_Vst_IEditController* ec, FuzzInput& in)
{
    // The text in a heap block of its own size, terminator included: a read
    // past the terminator is seen.
    const std::vector<std::uint8_t> raw = in.rest();
    const std::size_t units = raw.size() / 2;
    auto text = std::make_unique<Steinberg_Vst_TChar[]>(units + 1);
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<Steinberg_Vst_TChar>(raw[2 * i] | raw[2 * i + 1] << 8);
    text[units] = 0;
    double value = -1.0;
    TCharToD(text.get(), &value);
    for (Steinberg_Vst_ParamID id : {kRateId, kAmountId}) {
        double normalized = -1.0;
        QV_FUZZ_CHECK(ec->lpVtbl->getParamValueByString(ec, id, text.get(), &normalized) == Steinberg_kResultOk);
    }
}

void valueToText(Steinberg_Vst_IEditController* ec, FuzzInput& in)
{
    const auto normalized = in.value<double>();
    for (Steinberg_Vst_ParamID id : {kRateId, kAmountId}) {
        auto string = std::make_unique<Steinberg_Vst_TChar[]>(kUnits);
        for (std::size_t i = 0; i < kUnits; ++i) string[i] = u'#';
        QV_FUZZ_CHECK(ec->lpVtbl->getParamStringByValue(ec, id, normalized, string.get()) == Steinberg_kResultOk);
        std::u16string text;
        std::size_t n = 0;
        while (n < kUnits && string[n] != 0) text.push_back(string[n++]);
        QV_FUZZ_CHECK(n < kUnits);
        QV_FUZZ_CHECK(wellFormed(text));
        for (std::size_t i = n + 1; i < kUnits; ++i) QV_FUZZ_CHECK(string[i] == u'#');

        // Read back, the text is the plain value cut to two decimals.
        const double plain = ec->lpVtbl->normalizedParamToPlain(ec, id, normalized);
        double back = 0;
        TCharToD(string.get(), &back);
        if (std::isfinite(plain) && std::fabs(plain) < 1e9) {
            QV_FUZZ_CHECK(std::fabs(back - plain) < 0.0100001 + std::fabs(plain) * 1e-12);
            QV_FUZZ_CHECK(std::fabs(back) <= std::fabs(plain) + 1e-9);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Steinberg_Vst_IEditController* const ec = sharedController();
    FuzzInput in(data, size);
    if (in.flag())
        valueToText(ec, in);
    else
        textToValue(ec, in);
    return 0;
}
