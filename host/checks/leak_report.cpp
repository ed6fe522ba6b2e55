/*
 * Asks LeakSanitizer for leaks when the compiler reports that AddressSanitizer or LeakSanitizer is
 * on; in other builds the answer is false.
 */
#include "host/checks/leak_report.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_DETECTOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QV_LEAK_DETECTOR 1
#endif
#endif

#if defined(QV_LEAK_DETECTOR)
#include <sanitizer/lsan_interface.h>
#endif

namespace qvhost {

bool reportLeaks()
{
#if defined(QV_LEAK_DETECTOR)
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

}  // namespace qvhost
