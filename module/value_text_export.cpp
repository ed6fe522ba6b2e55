// The decimal reader of parameter value text under its C name, exported on
// Linux and macOS only.
#include "module/export.h"
#include "params/value_text.h"

#if defined(_WIN32)
#define QV_TCHARTOD_EXPORT
#else
#define QV_TCHARTOD_EXPORT QV_EXPORT
#endif

extern "C" QV_TCHARTOD_EXPORT void TCharToD(const Steinberg_Vst_TChar* string, double* value)
{
    plainFromValueText(string, value);
}
