// macOS entry and exit, called by the host after loading the bundle.
#include "module/entry_posix.h"
#include "module/export.h"
#include "module/module_dirs.h"

extern "C" QV_EXPORT bool bundleEntry(void* /*bundle*/) { return vstEntryPosix(); }
extern "C" QV_EXPORT bool bundleExit() { return vstExit(); }
