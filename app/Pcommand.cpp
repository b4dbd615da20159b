/*
 * Turns the argument list into one TCommandLine and runs the quiet modes without a window.
 * ParseCommandLine accepts at most one mode and stops at the first bad argument. RunCommand
 * dispatches on the mode. For Install it first rolls back unfinished runs, then reads the settings
 * from the program folder, resolves the target folder and hands both to RunUpdate. The update's
 * outcome then gives both the printed message and the exit code. Recovery, settings and install
 * results are told through TellRun to standard error and the log in the state folder, and
 * RunCommand lets no exception out.
 */
#include "app/Pcommand.h"

#include <filesystem>
#include <ostream>

#include "app/Pcommon.h"
#include "app/PupdateInstall.h"
#include "app/PupdateLog.h"
#include "app/PupdateOutcome.h"
#include "app/PupdateRecovery.h"
#include "app/PupdateSettings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp =
    "Usage: orvalet [--install FOLDER | --check | --help | --version]\n"
    "\n"
    "Installs the language that orvalet.ini in Orvalet's own folder lists into the folder of a\n"
    "suite program, keeping every replaced file as a backup beside it. Without options Orvalet\n"
    "opens its window.\n"
    "\n"
    "  --install FOLDER  install into FOLDER without a window (no X server needed): the message\n"
    "                    the window would show goes to standard output, the reasons of a failure\n"
    "                    to standard error\n"
    "  --check           check the settings in Orvalet's own folder and print every problem\n"
    "  --help            print this help\n"
    "  --version         print the version\n"
    "\n"
    "Exit status: 0 installed (or, for --check, the settings pass); 1 failed and undone, or no\n"
    "language files; 2 refused: no suite program in FOLDER, or it is Orvalet's own folder;\n"
    "3 the settings fail the check; 4 failed, and not everything could be put back (standard\n"
    "error says what is where); 64 a usage error.\n"
    "\n"
    "Each run is logged in $XDG_STATE_HOME/orvalet/orvalet.log (by default\n"
    "~/.local/state/orvalet/orvalet.log).\n";

// Builds the result for a bad command line: only mode and error are set, and folder stays empty.
TCommandLine UsageError(std::string error) {
  TCommandLine line;
  line.mode = TCommandMode::UsageError;
  line.error = std::move(error);
  return line;
}

// The folder argument made absolute and resolved as far as it exists, so that "." or a link is
// compared with the program's own folder by its real name.
std::string TargetFolder(const std::string& folder) {
  std::error_code error;
  // weakly_canonical resolves the part of the path that exists and keeps the rest as written, so a
  // missing folder still gives a path. On an error the plain absolute path, normalised, is used
  // instead. Trailing slashes are then cut except on the root, so "/srv/app/" becomes "/srv/app"
  // while "/" stays "/".
  fs::path path = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) path = fs::absolute(folder, error).lexically_normal();
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// A key with no text (no library bound, or none for that key) prints nothing, not even an empty
// line.
void PrintMessage(const char* key, std::ostream& out) {
  const std::string text = LookupText(key);
  if (!text.empty()) out << text << '\n';
}

int RunInstall(const std::string& folder, const TCommandContext& context, std::ostream& out,
               std::ostream& err) {
  // Unfinished runs are rolled back before the settings are read, so a run that then stops on bad
  // settings has still cleaned up. Recovery is logged only when it found something to report.
  const TRecoveryReport recovery = RecoverUnfinishedRuns(*context.ops, context.stateFolder);
  if (!recovery.reasons.empty() || !recovery.undone.empty() || !recovery.kept.empty())
    TellRun(LogEntryOfRecovery(recovery), context.stateFolder, err);

  // This is the same settings check the window makes when shown; bad settings end the run with
  // exit 3 before RunUpdate is called.
  const TLanguageSettings settings = ReadLanguageSettings(context.programFolder);
  if (!settings.Valid()) {
    PrintMessage(kKeySettingsError, out);
    TellRun(LogEntryOfSettings(settings, context.programFolder), context.stateFolder, err);
    return kExitSettings;
  }
  const std::string target = TargetFolder(folder);
  TUpdateReport report;
  // The report collects the reasons and the outcome; the message key and the exit code are both
  // taken from report.outcome.
  RunUpdate(*context.ops, {target, context.programFolder, settings.Files, context.stateFolder}, &report);
  PrintMessage(OutcomeMessageKey(report.outcome), out);
  TellRun(LogEntryOfInstall(report, target, settings.LanguageName), context.stateFolder, err);
  return OutcomeExitCode(report.outcome);
}

int RunCheck(const TCommandContext& context, std::ostream& out) {
  const TLanguageSettings settings = ReadLanguageSettings(context.programFolder);
  const std::string path = context.programFolder + kSettingsFileName;
  if (settings.Valid()) {
    out << path << ": the settings pass the check (" << settings.Files.size() << " files";
    if (!settings.LanguageName.empty()) out << ", language " << settings.LanguageName;
    out << ")\n";
    return 0;
  }
  // Problems go to out here, not err, one per line, each prefixed with the settings file's path.
  for (const std::string& problem : settings.Problems) out << path << ": " << problem << '\n';
  return kExitSettings;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  TCommandLine line;
  bool modeGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    TCommandMode mode;
    std::string folder;
    if (arg == "--install") {
      if (i + 1 >= args.size()) return UsageError("--install needs a FOLDER argument");
      mode = TCommandMode::Install;
      folder = args[++i];
    } else if (arg.rfind("--install=", 0) == 0) {
      mode = TCommandMode::Install;
      folder = arg.substr(std::char_traits<char>::length("--install="));
    } else if (arg == "--check") {
      mode = TCommandMode::Check;
    } else if (arg == "--help") {
      mode = TCommandMode::Help;
    } else if (arg == "--version") {
      mode = TCommandMode::Version;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else {
      return UsageError("unexpected argument '" + arg + "'");
    }
    // The empty-folder test comes before the combination test, so "--check --install=" reports the
    // empty folder rather than two modes.
    if (mode == TCommandMode::Install && folder.empty())
      return UsageError("--install needs a FOLDER argument, not an empty one");
    if (modeGiven) return UsageError("'" + arg + "' cannot be combined with another option");
    modeGiven = true;
    line.mode = mode;
    line.folder = std::move(folder);
  }
  return line;
}

// Check, Help and Version print fixed text or settings problems only, so they can run without the
// library.
bool NeedsTextLibrary(TCommandMode mode) {
  return mode == TCommandMode::Window || mode == TCommandMode::Install;
}

int RunCommand(const TCommandLine& command, const TCommandContext& context, std::ostream& out,
               std::ostream& err) {
  try {
    switch (command.mode) {
      case TCommandMode::Install:
        // Install with no file operations is not run; it falls through to the same usage exit as
        // Window.
        if (context.ops == nullptr) break;
        return RunInstall(command.folder, context, out, err);
      case TCommandMode::Check: return RunCheck(context, out);
      case TCommandMode::Help: out << kHelp; return 0;
      case TCommandMode::Version: out << "orvalet " << kOrvaletVersion << '\n'; return 0;
      case TCommandMode::UsageError:
        err << "orvalet: " << command.error << "\nTry 'orvalet --help' for more information.\n";
        return kExitUsage;
      case TCommandMode::Window: break;
    }
    err << "orvalet: nothing to run without a window\n";
    return kExitUsage;
  } catch (const std::exception& e) {
    err << "orvalet: " << e.what() << '\n';
  } catch (...) {
    err << "orvalet: an unknown fault\n";
  }
  return kExitFailed;
}
