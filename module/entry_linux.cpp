// Linux entry and exit, called by the host after dlopen and before dlclose.
#include "module/entry_posix.h"
#include "module/export.h"
#include "module/module_dirs.h"

extern "C" QV_EXPORT bool ModuleEntry(void* /*libraryHandle*/) { return vstEntryPosix(); }
extern "C" QV_EXPORT bool ModuleExit() { return vstExit(); }
