// What each outcome of the update means outside the procedure: the message the window shows (as
// a key of the language-text library), the quiet mode's exit code and the log's word for it.
#pragma once
#include "app/PupdateInstall.h"

// Keys of the language-text library for the messages about the update and the settings.
inline constexpr const char* kKeyUpdateOk = "updatemodemessageupdateok";
inline constexpr const char* kKeyUpdateError = "updatemodemessageerrorupdating";
inline constexpr const char* kKeyNoValidExe = "updatemodemessagenovalidexefound";
inline constexpr const char* kKeySettingsError = "updatemodemessageerrorupdatesettings";
// The message at start that names a folder whose interrupted update was rolled back.
inline constexpr const char* kKeyRunRecovered = "updatemodemessagerunrecovered";

// The key of the message shown for the outcome: Installed the success message, Refused the
// refusal, every failure (no language files included) the failure message.
const char* OutcomeMessageKey(TUpdateOutcome outcome);

// The quiet mode's exit codes (see Pcommand.h for the ones that are not an update's outcome).
inline constexpr int kExitInstalled = 0;
inline constexpr int kExitFailed = 1;       // failed and undone, or no language files
inline constexpr int kExitRefused = 2;      // no suite program in the folder, or the own folder
inline constexpr int kExitNotRestored = 4;  // failed, and the undo could not put everything back
int OutcomeExitCode(TUpdateOutcome outcome);

// A few words for the log ("installed", "failed, undone", ...).
const char* OutcomeLogName(TUpdateOutcome outcome);
