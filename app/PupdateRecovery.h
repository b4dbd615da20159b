// Recovery of runs of the update that did not finish (the program was killed, the machine
// crashed or lost power): each is rolled back to the folder as it was before the run, from the
// record the run left in its target folder.
#pragma once
#include <string>
#include <vector>

#include "platform/system/FileOps.h"

struct TRecoveryReport {
  std::vector<std::string> undone;   // folders whose unfinished run was rolled back
  std::vector<std::string> kept;     // folders that could not be reached or written: tried again next time
  std::vector<std::string> reasons;  // what was done and what could not be, one line each
};

// Rolls back every unfinished run listed in the per-user state folder `stateFolder` (with its
// trailing '/'; empty: nothing is listed), and takes each folder it rolled back, or found without
// an unfinished run, off the list. Never throws.
TRecoveryReport RecoverUnfinishedRuns(IFileOps& ops, const std::string& stateFolder);
