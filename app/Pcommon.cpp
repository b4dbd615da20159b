#include "app/Pcommon.h"

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <array>
#include <memory>
#include <mutex>

#include "platform/system/Library.h"

std::string ProgramFolder;

std::string SuiteProgramFile(uint8_t index) {
  static constexpr std::array<const char*, 12> kPrograms = {
      "alvor.exe", "bremt.exe", "celdo.exe", "dunra.exe", "elvik.exe", "fyrst.exe",
      "galdo.exe", "hjarn.exe", "istra.exe", "jolma.exe", "kvist.exe", "lomra.exe"};
  std::string result;
  if (index >= 1 && index <= 12) result = kPrograms[index - 1];
  return result;
}

namespace {

// The bound entries of the language-text library, and the library that holds them.
std::unique_ptr<TLibrary> gTextLibrary;
TTextEntry gEntry1 = nullptr;
TTextEntry gEntry2 = nullptr;

// ---- Catching faults raised inside the library ----
//
// While a lookup runs, handlers for the hardware fault signals are in place; a fault on the
// looking-up thread jumps back to the lookup, which then gives the empty text. The handlers in
// place before are put back when the lookup ends.

constexpr std::array<int, 4> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

std::mutex gGuardMutex;                                 // one guarded lookup at a time
std::array<struct sigaction, kFaultSignals.size()> gPreviousActions;
thread_local sigjmp_buf* tFaultJump = nullptr;          // set while this thread is in the library
alignas(16) char gAltStack[64 * 1024];                  // to handle a stack overflow in the library

// A fault that is not the looking-up thread's goes to the handling that was in place before.
void ForwardFault(int signal, siginfo_t* info, void* context) {
  for (size_t i = 0; i < kFaultSignals.size(); ++i) {
    if (kFaultSignals[i] != signal) continue;
    const struct sigaction& previous = gPreviousActions[i];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
    if (previous.sa_handler == SIG_IGN) return;
    if (previous.sa_handler != SIG_DFL) {
      previous.sa_handler(signal);
      return;
    }
  }
  // Default action: a fault raised by the processor strikes again when the handler returns, a
  // sent one is sent again.
  ::signal(signal, SIG_DFL);
  if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

extern "C" void OnLibraryFault(int signal, siginfo_t* info, void* context) {
  sigjmp_buf* jump = tFaultJump;
  if (jump == nullptr) {
    ForwardFault(signal, info, context);
    return;
  }
  tFaultJump = nullptr;
  siglongjmp(*jump, 1);
}

// Puts the fault handlers (and, if the thread has none, an alternate signal stack) in place for
// its lifetime and restores what was there before.
class TFaultGuard {
 public:
  TFaultGuard() : lock_(gGuardMutex) {
    struct sigaction action {};
    action.sa_sigaction = OnLibraryFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
      ::sigaction(kFaultSignals[i], &action, &gPreviousActions[i]);
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
      stack_t ours{};
      ours.ss_sp = gAltStack;
      ours.ss_size = sizeof gAltStack;
      ownStack_ = ::sigaltstack(&ours, nullptr) == 0;
    }
  }
  ~TFaultGuard() {
    if (ownStack_) {
      stack_t off{};
      off.ss_flags = SS_DISABLE;
      ::sigaltstack(&off, nullptr);
    }
    for (size_t i = 0; i < kFaultSignals.size(); ++i)
      ::sigaction(kFaultSignals[i], &gPreviousActions[i], nullptr);
  }
  TFaultGuard(const TFaultGuard&) = delete;
  TFaultGuard& operator=(const TFaultGuard&) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
  bool ownStack_ = false;
};

// Calls `entry` for `key` and copies the returned text into `text` (a null pointer gives the empty
// text). False, with `text` empty, when the call or the reading of its text raised a fault or an
// exception. Must run under a TFaultGuard. Between sigsetjmp and the end of the copy no object with
// a destructor is created, so the jump back skips nothing that needs cleaning up.
__attribute__((noinline)) bool CallEntry(TTextEntry entry, const char* key, std::string& text) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) != 0) {
    text.clear();
    return false;
  }
  try {
    tFaultJump = &jump;
    const char* result = entry(key);
    if (result != nullptr) {
      // The text is measured and copied while the handlers can still catch a fault in reading it.
      size_t length = std::strlen(result);
      text.resize(length);
      std::memcpy(text.data(), result, length);
    }
    tFaultJump = nullptr;
    return true;
  } catch (...) {
    tFaultJump = nullptr;
    text.clear();
    return false;
  }
}

}  // namespace

std::string LookupText(const std::string& key) {
  TTextEntry entry1 = gEntry1;
  TTextEntry entry2 = gEntry2;
  std::string text;
  if (entry1 == nullptr && entry2 == nullptr) return text;
  try {
    TFaultGuard guard;
    // A fault in entry 1 ends the lookup: entry 2 is not asked.
    if (entry1 != nullptr && !CallEntry(entry1, key.c_str(), text)) return std::string();
    if (text.empty() && entry2 != nullptr && !CallEntry(entry2, key.c_str(), text))
      return std::string();
  } catch (...) {
    return std::string();
  }
  return text;
}

bool LoadTextLibrary(const std::string& fullPath, std::string& error) {
  auto library = std::make_unique<TLibrary>();
  if (!library->Load(fullPath, error)) return false;
  void* entry1 = library->Entry("mirel_entry_1", error);
  if (entry1 == nullptr) return false;
  void* entry2 = library->Entry("mirel_entry_2", error);
  if (entry2 == nullptr) return false;
  gEntry1 = reinterpret_cast<TTextEntry>(entry1);
  gEntry2 = reinterpret_cast<TTextEntry>(entry2);
  gTextLibrary = std::move(library);  // the library bound before, if any, is unloaded here
  return true;
}

void SetTextEntries(TTextEntry entry1, TTextEntry entry2) {
  gEntry1 = entry1;
  gEntry2 = entry2;
  gTextLibrary.reset();
}
