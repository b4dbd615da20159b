// Orvalet's command line: without options the window starts; --install FOLDER runs the update
// without a window (and without an X server), --check checks the program's settings, --help and
// --version tell about the program. main() parses the arguments here and runs every mode but
// the window's through RunCommand.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

class IFileOps;

inline constexpr const char* kOrvaletVersion = "1.0";

// Exit codes beside the update's own (PupdateOutcome.h): settings that fail the check, and a
// command line that cannot be understood (the value of EX_USAGE in sysexits.h).
inline constexpr int kExitSettings = 3;
inline constexpr int kExitUsage = 64;

enum class TCommandMode { Window, Install, Check, Help, Version, UsageError };

struct TCommandLine {
  TCommandMode mode = TCommandMode::Window;
  std::string folder;  // Install: the folder argument as given
  std::string error;   // UsageError: what is wrong, naming the bad argument
};

// Reads the arguments after the program's name. "--install FOLDER" and "--install=FOLDER" are the
// same; only one mode may be given; an unknown option, a missing or empty folder or an argument
// left over is a usage error.
TCommandLine ParseCommandLine(const std::vector<std::string>& args);

// True for the modes that look texts up in the language-text library (main loads it first).
bool NeedsTextLibrary(TCommandMode mode);

// What the quiet modes work with.
struct TCommandContext {
  std::string programFolder;  // the program's own folder, with its trailing '/'
  std::string stateFolder;    // the per-user state folder (log, unfinished runs); may be empty
  IFileOps* ops = nullptr;    // the update's file operations
};

// Runs every mode but Window and returns the exit code:
// - Install: recovers unfinished runs (their reasons on `err`), reads and checks the settings as
//   the window does (3 when they fail, every problem on `err`), runs the update on FOLDER (made
//   absolute against the working folder and resolved), prints on `out` the text of the message
//   the window would show, the run's reasons on `err`, appends the run to the log, and returns
//   the outcome's exit code (PupdateOutcome.h);
// - Check: prints each problem of the program's settings on `out` and returns 3, or one line that
//   they pass and 0;
// - Help, Version: their text on `out`, 0;
// - UsageError: the error and a hint on `err`, 64.
// Window gives 64 too: it is main's to start. A fault (a stream that throws) gives 1. Never
// throws.
int RunCommand(const TCommandLine& command, const TCommandContext& context, std::ostream& out,
               std::ostream& err);
