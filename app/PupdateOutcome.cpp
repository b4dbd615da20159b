/*
 * Turns an update outcome into the window's message key, the quiet mode's exit code and the log's
 * wording. Each switch names every outcome and lets the ones without their own value fall to a
 * shared result after it. For example, NothingToDo gives kKeyUpdateError and exit code 1, but its
 * own log words.
 */
#include "app/PupdateOutcome.h"

const char* OutcomeMessageKey(TUpdateOutcome outcome) {
  switch (outcome) {
    case TUpdateOutcome::Installed: return kKeyUpdateOk;
    case TUpdateOutcome::Refused: return kKeyNoValidExe;
    case TUpdateOutcome::NothingToDo:
    case TUpdateOutcome::Failed:
    case TUpdateOutcome::NotRestored: break;
  }
  return kKeyUpdateError;
}

int OutcomeExitCode(TUpdateOutcome outcome) {
  switch (outcome) {
    case TUpdateOutcome::Installed: return kExitInstalled;
    case TUpdateOutcome::Refused: return kExitRefused;
    case TUpdateOutcome::NotRestored: return kExitNotRestored;
    case TUpdateOutcome::NothingToDo:
    case TUpdateOutcome::Failed: break;
  }
  return kExitFailed;
}

const char* OutcomeLogName(TUpdateOutcome outcome) {
  switch (outcome) {
    case TUpdateOutcome::Installed: return "installed";
    case TUpdateOutcome::Refused: return "refused";
    case TUpdateOutcome::NothingToDo: return "failed: no language files";
    case TUpdateOutcome::NotRestored: return "failed, and not everything was put back";
    case TUpdateOutcome::Failed: break;
  }
  return "failed, undone";
}
