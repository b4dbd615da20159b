// Rolling back a run of the update: the undo of a run that failed, and the recovery of a run
// that did not finish (the program was killed, the machine crashed or lost power), both decided
// from the run's record and the identities of the files, never from names alone. Every step can
// be repeated, so a rollback that is itself cut short is simply done again.
#pragma once
#include <string>
#include <vector>

#include "app/PupdateRecord.h"
#include "platform/system/FileOps.h"

// Puts the first `count` files of the run recorded in `record` back as they were before it, from
// the last to the first, in `folder` (with its trailing '/'), whose lock the caller holds: a file
// the run created under a file's name is deleted, an old file found under one of its backup names
// (by its identity) is renamed back, and the run's temporary copy is deleted. Only plain names in
// the folder are touched, never through a link; a file that is not the run's own is left alone.
// Appends what it did and what it could not do to `lines`. True when every old file stands under
// its own name again and no file of the run is left under a file's name.
bool RollBackRun(IFileOps& ops, const std::string& folder, const TRunRecord& record, size_t count,
                 std::vector<std::string>& lines);

enum class TFolderRecovery {
  NoRecord,    // no unfinished run in the folder
  RolledBack,  // its unfinished run was rolled back and its record removed
  Kept,        // the run could not be rolled back wholly: the record stays
  Unreadable,  // the record could not be read or is not one this program wrote: left alone
};

// Rolls back the unfinished run whose record stands in `folder` (with its trailing '/'), whose
// lock the caller holds, then makes the folder durable and removes the record.
TFolderRecovery RecoverFolder(IFileOps& ops, const std::string& folder,
                              std::vector<std::string>& lines);

struct TRecoveryReport {
  std::vector<std::string> undone;   // folders whose unfinished run was rolled back
  std::vector<std::string> kept;     // folders that could not be reached or written: tried again next time
  std::vector<std::string> reasons;  // what was done and what could not be, one line each
};

// Rolls back every unfinished run listed in the per-user state folder `stateFolder` (with its
// trailing '/'; empty: nothing is listed), and takes each folder it rolled back, or found without
// an unfinished run, off the list. A folder that another run holds is left for that run. Never
// throws.
TRecoveryReport RecoverUnfinishedRuns(IFileOps& ops, const std::string& stateFolder);
