// The entry shared by Linux and macOS: finds the module's own file through
// dladdr and realpath (on macOS the headers select realpath$DARWIN_EXTSN).
#pragma once

bool vstEntryPosix();
