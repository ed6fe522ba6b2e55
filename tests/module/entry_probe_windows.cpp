// A small DLL around the module's Windows entry, for the tests only: the same
// DllMain, plus an export that shows what the attach worked out.
#include "module/export.h"
#include "module/module_dirs.h"

extern "C" QV_EXPORT void qvEntryProbe(const char** bin, const char** data, int* count)
{
    *bin = bindir;
    *data = datadir;
    *count = refs;
}
