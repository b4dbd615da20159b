// The running program's own file (its folder: FolderOf in Paths.h).
#pragma once
#include <string>

// The full file name of the running program (the target of /proc/self/exe); empty if the system
// does not tell it.
std::string ProgramFileName();
