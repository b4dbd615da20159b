#include "app/PupdateRecovery.h"

TRecoveryReport RecoverUnfinishedRuns(IFileOps&, const std::string&) { return {}; }
