// Path helpers: the folder part of a path, a folder's absolute form, and a name inside a folder.
// They work on the text of a path alone and never ask the file system, except NormalizeFolderPath
// for the working folder.
#pragma once
#include <string>

// Everything of `path` up to and including its last '/': "/opt/tool/orvalet" gives "/opt/tool/",
// "/orvalet" gives "/"; a path without '/' gives the empty string.
std::string FolderOf(const std::string& path);

// The absolute form of a folder path: a relative path is taken from the working folder (from "/"
// when the system does not tell it), empty, "." and ".." parts are resolved ("/.." is "/"), and no
// separator trails except for the root "/". Links are not followed.
std::string NormalizeFolderPath(const std::string& path);

// The path of `name` inside `folder`, a folder in NormalizeFolderPath's form: "/" and "etc" give
// "/etc", "/etc" and "fstab" give "/etc/fstab".
std::string JoinPath(const std::string& folder, const std::string& name);
