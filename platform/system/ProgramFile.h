// The running program's own file and the folder part of a path.
#pragma once
#include <string>

// The full file name of the running program (the target of /proc/self/exe); empty if the system
// does not tell it.
std::string ProgramFileName();

// Everything of `path` up to and including its last '/': "/opt/tool/orvalet" gives "/opt/tool/",
// "/orvalet" gives "/"; a path without '/' gives the empty string.
std::string FolderOf(const std::string& path);
