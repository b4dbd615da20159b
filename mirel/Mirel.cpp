// mirel: the suite's language-text library. Two lookup entries, each taking a text key and
// returning the text for it or a null pointer:
//   entry 1 (mirel_entry_1): the installed language, from "mirel.lng" beside the library;
//   entry 2 (mirel_entry_2): the library's own English texts.
// Returned texts belong to the library and stay valid as long as it is loaded.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "mirel/LngFile.h"
#include "platform/system/Paths.h"

#define MIREL_EXPORT extern "C" __attribute__((visibility("default")))

MIREL_EXPORT const char* mirel_entry_1(const char* key);
MIREL_EXPORT const char* mirel_entry_2(const char* key);

namespace {

// The folder this library was loaded from, with its trailing separator.
std::string LibraryFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&mirel_entry_1), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  return FolderOf(info.dli_fname);
}

// The content of a regular file; empty when it is missing or is no regular file: a pipe would
// hold up the open and a device (a link to /dev/zero) the reading for ever. A read error keeps
// what was read before it.
std::string ReadRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::string();
  std::string content;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    char buffer[1 << 16];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      content.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  return content;
}

// The texts of mirel.lng, read on the first lookup and kept for the library's life. A missing or
// unreadable file gives no texts.
const TLngTexts& LanguageTexts() {
  static const TLngTexts texts = [] {
    std::string folder = LibraryFolder();
    if (folder.empty()) return TLngTexts();
    return ParseLng(ReadRegularFile(folder + "mirel.lng"));
  }();
  return texts;
}

struct TBuiltinText {
  const char* key;
  const char* text;
};

constexpr TBuiltinText kEnglish[] = {
    {"updatemodeselectpathex", "Select the folder of the program to update"},
    {"Afslut", "Exit"},
    {"updatemodeupdate", "Update"},
    {"updatemodemessageerrorupdatesettings",
     "The settings file orvalet.ini is missing or invalid. The program will close."},
    {"updatemodemessageupdateok", "The language has been installed."},
    {"updatemodemessageerrorupdating",
     "The language could not be installed. Orvalet put back what it could; see its log."},
    {"updatemodemessageexenotrunningandlocal",
     "Make sure the program to update is not running and is installed on this computer."},
    {"updatemodemessagenovalidexefound",
     "The selected folder does not hold a program of the suite, or it is this program's own "
     "folder."},
    {"updatemodemessagerunrecovered", "An interrupted update was undone in this folder:"},
};

}  // namespace

const char* mirel_entry_1(const char* key) {
  if (key == nullptr) return nullptr;
  try {
    const TLngTexts& texts = LanguageTexts();
    auto found = texts.find(key);
    return found == texts.end() ? nullptr : found->second.c_str();
  } catch (...) {
    return nullptr;  // no exception leaves the library
  }
}

const char* mirel_entry_2(const char* key) {
  if (key == nullptr) return nullptr;
  for (const TBuiltinText& entry : kEnglish)
    if (std::strcmp(entry.key, key) == 0) return entry.text;
  return nullptr;
}
