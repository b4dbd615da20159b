// The per-user state folder of a program: $XDG_STATE_HOME/<program>/, by default
// ~/.local/state/<program>/. Nothing in it is needed to start; callers treat a folder that
// cannot be made or written as absent.
#pragma once
#include <string>

// The state folder of `program`, with its trailing '/'. An XDG_STATE_HOME that is not an absolute
// path is ignored, as the XDG rules say; without a home folder ($HOME, else the password entry)
// the result is empty.
std::string UserStateFolder(const std::string& program);

// Makes the folder and any missing parent (mode 0700 for the ones it creates). True when it
// exists as a folder afterwards; errno tells why not.
bool MakeFolders(const std::string& folder);
