// Pcommon: the services the main window and the update procedure share: the program's folder,
// the suite program table and the text lookup in the language-text library.
#pragma once
#include <cstdint>
#include <string>

// The folder of the running program's file, with its trailing separator; empty until the main
// window's creation handler sets it, cleared when the program ends.
extern std::string ProgramFolder;

// The file name of suite program 1 to 12; empty for every other index.
std::string SuiteProgramFile(uint8_t index);

// The text of the current language for a key, from entry 1 of the language-text library, else
// entry 2; every failure (no library, no text, a fault inside the library) gives the empty text.
std::string LookupText(const std::string& key);

// An entry of the language-text library: takes a key (a null-terminated 8-bit string, which it must
// not change) and returns the text for it, or a null pointer. The library owns the returned text.
using TTextEntry = const char* (*)(const char* key);

// Loads the language-text library from its full path and binds its entries 1 and 2
// (mirel_entry_1, mirel_entry_2). On failure returns false, sets `error` to a text that names the
// file, and leaves the entries bound before unchanged.
bool LoadTextLibrary(const std::string& fullPath, std::string& error);

// Binds the two entries directly (either may be null: it then gives no text); the library loaded
// before, if any, is unloaded. Lets tests stand in for the library.
void SetTextEntries(TTextEntry entry1, TTextEntry entry2);
