// The list of folders in which a run of the update is in progress, kept in the per-user state
// folder so that a run cut short by a crash is found and rolled back at the next start. Nothing
// here changes a run's outcome: a list that cannot be written is passed over (the run's record
// in its folder still lets the next Update there roll it back).
#pragma once
#include <string>
#include <vector>

// The list's file in the state folder: the folders' paths, each ended by a NUL byte (a path may
// hold any other byte).
inline constexpr const char* kRunListName = "runs-in-progress";

// Adds `folder` to the list and makes the list durable before returning. False when it could not.
bool AddRunInProgress(const std::string& stateFolder, const std::string& folder);

// Takes `folder` off the list (not made durable: a folder listed without a record is simply taken
// off at the next start).
void RemoveRunInProgress(const std::string& stateFolder, const std::string& folder);

// The listed folders; none when the list cannot be read.
std::vector<std::string> RunsInProgress(const std::string& stateFolder);
