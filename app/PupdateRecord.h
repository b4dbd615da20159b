// The record of a run of the update, kept in its target folder while the run changes it: each
// file of the run, the name its old file is moved to, the temporary name its copy is written
// under, and the identity of the old file (or that there was none). It is written and made
// durable before the first change and removed, durably, at the run's commit point; a record
// found later belongs to a run that did not finish, which is then rolled back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The record's name in the target folder. A language file of that name is refused (the settings
// cannot make one the run would write over its own record).
inline constexpr const char* kRunRecordName = ".orvalet-run";

// The longest record that is read back: a run of a few thousand files. Longer ones are not
// records this program wrote.
inline constexpr size_t kMaxRunRecordBytes = 4 * 1024 * 1024;

struct TRunRecordFile {
  std::string name;        // the file's name in the folder
  std::string backupName;  // the name its old file is moved to, as planned
  std::string tempName;    // the name its copy is written under before it takes the file's name
  bool hadOld = false;     // an old file stood under the name
  uint64_t oldInode = 0;   // its identity: inode, size and time of its last content change
  int64_t oldSize = 0;
  int64_t oldMtimeNs = 0;
  bool hasDigest = false;  // where the folder's file system keeps no inode numbers: its content
  uint64_t oldDigest = 0;  // digest (IFileOps::Digest) as well
};

struct TRunRecord {
  std::vector<TRunRecordFile> files;
};

// The record as text: a header line, one line a file with every name escaped, an end line.
std::string FormatRunRecord(const TRunRecord& record);

// Reads a record strictly: a header this program writes, then file lines whose names pass
// IsRecordName, then the end line and nothing after it. Anything else fails with `error` saying
// what is wrong.
// `torn` tells a record cut short while it was written (empty, or valid lines without the end
// line, the last perhaps cut): its run made no change yet, since a run changes nothing before
// its record is durable.
bool ParseRunRecord(const std::string& text, TRunRecord& record, std::string& error, bool& torn);

// True when `name` may stand in a record: a name relative to the folder made of plain parts (not
// empty, not "." or "..", no longer than a file name may be), so that joined to the folder it
// stays inside it.
bool IsRecordName(const std::string& name);
