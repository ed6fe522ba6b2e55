// Marks the module's few exported entry points; everything else is hidden.
#pragma once

#if defined(_WIN32)
#define QV_EXPORT __declspec(dllexport)
#else
#define QV_EXPORT __attribute__((visibility("default")))
#endif
