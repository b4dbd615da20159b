// The reader of a run's record over any bytes (a record lies in a folder that other users may
// write): a record it takes names only plain names inside the folder, and writing it out again
// gives back the very bytes it read, since every name and number has one spelling.
#include <string>

#include "FuzzCheck.h"
#include "app/PupdateRecord.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRunRecord record;
  std::string error;
  bool torn = false;
  if (!ParseRunRecord(text, record, error, torn)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(!torn);
  for (const TRunRecordFile& file : record.files) {
    FUZZ_CHECK(IsRecordName(file.name) && IsRecordName(file.backupName) && IsRecordName(file.tempName));
    FUZZ_CHECK(file.hadOld || (file.oldInode == 0 && file.oldSize == 0 && file.oldMtimeNs == 0 &&
                               !file.hasDigest));
  }
  FUZZ_CHECK(FormatRunRecord(record) == text);
  return 0;
}
