// The module's own directory and its bundle's resources directory, worked out
// by the first platform entry and freed by the exit that matches it.
#pragma once

#include <cstdint>

extern std::int32_t refs;  // successful entries not yet matched by an exit
extern char* bindir;       // directory of the module binary, no trailing separator
extern char* datadir;      // parent of bindir + separator + "Resources"

// Allocates and formats; null when the allocation fails.
char* x_asprintf(const char* format, ...);

// Sets bindir and datadir from the module's file name, cutting `path` in
// place at `separator`. makeDatadir builds datadir from bindir's parent.
// False, with nothing held, when a cut finds no separator (a module in the
// root directory) or an allocation fails.
bool moduleDirsFromPath(char* path, char separator, char* (*makeDatadir)(const char* parent));

// The exit of every platform; its address is also what the Linux and macOS
// entries look up to find the module's own file.
bool vstExit();
