// The update procedure over real folders: which folders it refuses, how it names backups, how it
// keeps old files when backup names collide, and how it undoes a run that fails.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/install/InstallKit.h"

using namespace installkit;

namespace {


// Names of the numbered alternatives from..to of a prefix, each with the given content.
void AddNumbered(TFolderState& state, const std::string& prefix, int from, int to,
                 const std::string& content) {
  // Two-digit numbering pads below ten, so prefix "texts." with k from 1 to 99 gives "texts.~01"
  // to "texts.~99", the same form BackupCandidate yields for those k.
  for (int k = from; k <= to; ++k) state[prefix + "~" + (k < 10 ? "0" : "") + std::to_string(k)] = content;
}

// Reuses AddNumbered so the undeletable sets spell the numbered names exactly as the folder states
// do; the empty content is discarded.
std::set<std::string> NumberedNames(const std::string& prefix, int from, int to) {
  TFolderState state;
  AddNumbered(state, prefix, from, to, "");
  std::set<std::string> names;
  for (const auto& [name, content] : state) names.insert(name);
  return names;
}

// The language's files in the program's folder, the given state in the suite folder (with its
// program file), and a run over it.
struct TRun {
  TTree tree;
  TDiskFileOps disk;
  // Wraps the real disk operations, so it must be declared after disk: members are built in
  // declaration order.
  TFaultyOps ops{disk};
  // Everything outside the suite folder, taken once setup is done, so a test can show that a run
  // changed nothing beyond the suite.
  TFolderState outsideBefore;

  // Seeds the suite folder with the program file "lomra.exe", which the recognition tests show is
  // enough for the folder to be accepted. Each source gets New of its bare file name, so
  // "./texts.lan" and "texts.lan" write one file with one content. Undeletable names are
  // registered as full suite paths, the form the operations see.
  TRun(const TFolderState& suite, const std::vector<std::string>& files,
       const std::set<std::string>& undeletable = {}) {
    WriteFile(tree.suite() / "lomra.exe", "program");
    for (const auto& [name, content] : suite) WriteFile(tree.suite() / name, content);
    for (const std::string& name : files) WriteFile(tree.prog() / name, New(fs::path(name).filename()));
    for (const std::string& name : undeletable) ops.undeletable.insert((tree.suite() / name).string());
    outsideBefore = tree.Outside();
  }

  // The same ops object serves every call, so its call log grows across repeated installs in one
  // run.
  TUpdateOutcome Install(const std::vector<std::string>& files) {
    return InstallLanguage(ops, tree.suiteFolder(), tree.progFolder(), files);
  }

  // Drops the program file so expected states list only language files and backups.
  TFolderState Suite() const {
    TFolderState state = Snapshot(tree.suite());
    state.erase("lomra.exe");
    return state;
  }

  // Targets of the new-file copies, in call order; a duplicate in the list would show up here as a
  // second copy.
  std::vector<std::string> Copied() const {
    std::vector<std::string> names;
    for (const TCall& call : ops.calls)
      if (call.op == TOp::CopyNew) names.push_back(fs::path(call.second).filename());
    return names;
  }
};

struct TBackupCase {
  const char* what;
  // Every entry is written under its name as given, so a stale or old backup can be laid down in
  // advance.
  TFolderState before;                // the suite folder, its program file aside
  std::set<std::string> undeletable;  // names in it that cannot be deleted
  std::vector<std::string> files;
  // Compared through OutcomeName so a mismatch prints readable names.
  TUpdateOutcome outcome;
  TFolderState after;
  std::vector<std::string> copied;    // the copies the run made, in order
};

std::vector<TBackupCase> BackupCases() {
  std::vector<TBackupCase> cases;
  // No old "texts.lan" exists, so nothing needs a backup and the stale "texts.la~" disappears.
  cases.push_back({"new file: copied in, stale first-choice backup deleted",
                   {{"texts.la~", "stale"}}, {}, {"texts.lan"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}}, {"texts.lan"}});
  // The first choice replaces the last character with "~": "texts.lan" becomes "texts.la~".
  cases.push_back({"replaced file kept under the first choice",
                   {{"texts.lan", "old"}}, {}, {"texts.lan"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.la~", "old"}}, {"texts.lan"}});
  // With "texts.la~" undeletable, alternative 1 replaces the last three characters: "texts.lan"
  // becomes "texts.~01".
  cases.push_back({"undeletable first choice: alternative 01",
                   {{"texts.lan", "old"}, {"texts.la~", "stale"}}, {"texts.la~"}, {"texts.lan"},
                   TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.la~", "stale"}, {"texts.~01", "old"}},
                   {"texts.lan"}});
  {
    // The expected state is filled in below. The first choice and 01 to 98 are undeletable, every
    // alternative from 01 to 99 holds a stale file, and only "texts.~99" can be cleared for the
    // old content. The stale files in the undeletable names stay as they were.
    TBackupCase c{"first choice and 01 to 98 undeletable, 99 deletable: alternative 99",
                  {{"texts.lan", "old"}, {"texts.la~", "stale"}}, NumberedNames("texts.", 1, 98),
                  {"texts.lan"}, TUpdateOutcome::Installed, {}, {"texts.lan"}};
    c.undeletable.insert("texts.la~");
    AddNumbered(c.before, "texts.", 1, 99, "stale");
    // Starting from the prior state keeps all stale alternatives, as the run leaves them alone.
    c.after = c.before;
    c.after["texts.lan"] = New("texts.lan");
    c.after["texts.~99"] = "old";
    cases.push_back(c);
  }
  {
    // Every name from the first choice through 99 is undeletable, and alternative 100 yields no
    // name, so "texts.lan" cannot be backed up. It fails before its copy, which is why only
    // "first.txt" was copied. The undo then restores "first.txt" and removes its backup, so the
    // folder ends as it began.
    TBackupCase c{"no backup name free: that file fails, the earlier one is undone",
                  {{"first.txt", "old first"}, {"texts.lan", "old"}, {"texts.la~", "stale"}},
                  NumberedNames("texts.", 1, 99), {"first.txt", "texts.lan"},
                  TUpdateOutcome::Failed, {}, {"first.txt"}};
    c.undeletable.insert("texts.la~");
    AddNumbered(c.before, "texts.", 1, 99, "stale");
    c.after = c.before;
    cases.push_back(c);
  }
  // Backup names that collide: every file that stood there keeps its content.
  cases.push_back({"two names share their first choice",
                   {{"texts.lan", "old lan"}, {"texts.lax", "old lax"}}, {},
                   {"texts.lan", "texts.lax"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.lax", New("texts.lax")},
                    {"texts.la~", "old lan"}, {"texts.~01", "old lax"}},
                   {"texts.lan", "texts.lax"}});
  // The stale "texts.la~" is cleared for the old "texts.lan"; "texts.lax" shares that first choice
  // and so takes "texts.~01".
  cases.push_back({"shared first choice held by a stale backup",
                   {{"texts.lan", "old lan"}, {"texts.lax", "old lax"}, {"texts.la~", "stale"}}, {},
                   {"texts.lan", "texts.lax"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.lax", New("texts.lax")},
                    {"texts.la~", "old lan"}, {"texts.~01", "old lax"}},
                   {"texts.lan", "texts.lax"}});
  // "texts.la~" is itself to be replaced, so its old content must survive. The old "texts.lan"
  // therefore goes to "texts.~01". The first choice of "texts.la~" is its own name, and 01 is
  // taken, so its old content goes to "texts.~02".
  cases.push_back({"a backup name is a later file's target",
                   {{"texts.lan", "old lan"}, {"texts.la~", "old la~"}}, {},
                   {"texts.lan", "texts.la~"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.la~", New("texts.la~")},
                    {"texts.~01", "old lan"}, {"texts.~02", "old la~"}},
                   {"texts.lan", "texts.la~"}});
  // Reverse order: "texts.la~" is its own first choice and takes "texts.~01". Then "texts.lan"
  // finds "texts.la~" as a target and 01 used, and takes "texts.~02".
  cases.push_back({"a backup name is an earlier file's target",
                   {{"texts.lan", "old lan"}, {"texts.la~", "old la~"}}, {},
                   {"texts.la~", "texts.lan"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.la~", New("texts.la~")},
                    {"texts.~01", "old la~"}, {"texts.~02", "old lan"}},
                   {"texts.la~", "texts.lan"}});
  // Replacing the final "~" with "~" gives the name itself, so alternative 1 is used: dropping
  // "es~" leaves "not~01".
  cases.push_back({"a name ending in ~ is its own first choice",
                   {{"notes~", "old"}}, {}, {"notes~"}, TUpdateOutcome::Installed,
                   {{"notes~", New("notes~")}, {"not~01", "old"}}, {"notes~"}});
  // Names are compared without regard to case. "TEXTS.LA~" occupies the first choice of
  // "texts.lan", which then gets ~01. "TEXTS.~01" counts as taken, so the second file gets ~02.
  cases.push_back({"a backup name differing from a target only in case",
                   {{"texts.lan", "old lan"}, {"TEXTS.LA~", "old LA~"}}, {},
                   {"texts.lan", "TEXTS.LA~"}, TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"TEXTS.LA~", New("TEXTS.LA~")},
                    {"texts.~01", "old lan"}, {"TEXTS.~02", "old LA~"}},
                   {"texts.lan", "TEXTS.LA~"}});
  // The copy log holds one entry, so the duplicate is dropped before any copy.
  cases.push_back({"a name listed twice is installed once",
                   {{"texts.lan", "old"}}, {}, {"texts.lan", "texts.lan"},
                   TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.la~", "old"}}, {"texts.lan"}});
  // "./texts.lan" names the same file, and only one copy is made.
  cases.push_back({"one name spelt two ways is installed once",
                   {{"texts.lan", "old"}}, {}, {"texts.lan", "./texts.lan"},
                   TUpdateOutcome::Installed,
                   {{"texts.lan", New("texts.lan")}, {"texts.la~", "old"}}, {"texts.lan"}});
  // "a" loses its only character to give "~", which is undeletable. Alternative 1 cannot drop
  // three characters from a one-character name, so the whole name is replaced by "~01" and the
  // result stays in the folder. "ab" takes the free "a~".
  cases.push_back({"short names: the alternatives stay inside the folder",
                   {{"a", "old a"}, {"ab", "old ab"}, {"~", "stale"}}, {"~"}, {"a", "ab"},
                   TUpdateOutcome::Installed,
                   {{"a", New("a")}, {"ab", New("ab")}, {"~", "stale"}, {"~01", "old a"},
                    {"a~", "old ab"}},
                   {"a", "ab"}});
  // Names cut by characters, not bytes.
  cases.push_back({"a name ending in a two-byte character loses all of it",
                   {{"tekst.på", "old"}}, {}, {"tekst.på"}, TUpdateOutcome::Installed,
                   {{"tekst.på", New("tekst.på")}, {"tekst.p~", "old"}}, {"tekst.på"}});
  // With "tekst.p~" undeletable, alternative 1 drops the three characters ".", "p" and "å"; "å"
  // takes two bytes. The result is "tekst~01".
  cases.push_back({"its numbered alternative loses three whole characters",
                   {{"tekst.på", "old"}, {"tekst.p~", "stale"}}, {"tekst.p~"}, {"tekst.på"},
                   TUpdateOutcome::Installed,
                   {{"tekst.på", New("tekst.på")}, {"tekst.p~", "stale"}, {"tekst~01", "old"}},
                   {"tekst.på"}});
  return cases;
}

// Each case gets a fresh tree. The call log is printed on a mismatch to show which step went
// astray.
TEST(InstallBackups, NamesAndCollisionsKeepEveryOldFile) {
  for (const TBackupCase& c : BackupCases()) {
    SCOPED_TRACE(c.what);
    TRun run(c.before, c.files, c.undeletable);
    EXPECT_EQ(OutcomeName(run.Install(c.files)), OutcomeName(c.outcome)) << Describe(run.ops.calls);
    EXPECT_EQ(run.Suite(), c.after) << Describe(run.ops.calls);
    EXPECT_EQ(run.tree.Outside(), run.outsideBefore);
    EXPECT_EQ(run.Copied(), c.copied);
  }
}

// k 0 replaces one character and 1 to 99 replace three with "~" and two digits. A name shorter
// than that is replaced whole. An empty file name or a k of 100 yields an empty string, which the
// run takes as no name left.
TEST(InstallBackups, FormsOfTheBackupNames) {
  EXPECT_EQ(BackupCandidate("/s/texts.lan", 0), "/s/texts.la~");
  EXPECT_EQ(BackupCandidate("/s/texts.lan", 1), "/s/texts.~01");
  EXPECT_EQ(BackupCandidate("/s/texts.lan", 99), "/s/texts.~99");
  EXPECT_EQ(BackupCandidate("/s/ab", 0), "/s/a~");
  EXPECT_EQ(BackupCandidate("/s/ab", 7), "/s/~07");
  EXPECT_EQ(BackupCandidate("/s/a", 12), "/s/~12");
  EXPECT_EQ(BackupCandidate("/s/", 0), "");
  EXPECT_EQ(BackupCandidate("/s/x.lan", 100), "");
}

// A backup name ends in whole characters: a UTF-8 sequence is cut as one, and a byte that is not
// part of a valid sequence counts as one character.
TEST(InstallBackups, NamesAreCutByCharacters) {
  struct TCase {
    const char* target;
    int k;
    const char* backup;
  };
  // Traces: in "x" followed by two bytes of an unfinished three-byte sequence, each byte counts
  // alone, so only the last one is replaced. In "a" and four stray continuation bytes, alternative
  // 1 drops three of them and keeps the first. For "/på/å" the cut stops at the separator, leaving
  // the folder "på" intact.
  const std::vector<TCase> cases = {
      {"/s/tekst.på", 0, "/s/tekst.p~"},
      {"/s/tekst.på", 1, "/s/tekst~01"},
      {"/s/æøå", 0, "/s/æø~"},
      {"/s/æøå", 42, "/s/~42"},
      {"/s/ab\xF0\x9F\x98\x80", 0, "/s/ab~"},          // four bytes, one character
      {"/s/ab\xF0\x9F\x98\x80", 3, "/s/~03"},
      {"/s/abc\xFF", 0, "/s/abc~"},                    // not UTF-8 at all
      {"/s/ab\xC3", 0, "/s/ab~"},                      // a sequence cut short
      {"/s/x\xE2\x82", 0, "/s/x\xE2~"},                // each byte of it counts alone
      {"/s/a\xA5\xA5\xA5\xA5", 1, "/s/a\xA5~01"},      // stray continuation bytes
      {"/på/å", 0, "/på/~"},                            // never into the folder's name
      {"/på/å", 9, "/på/~09"},
  };
  // Target and k are printed so a failure names its row.
  for (const TCase& c : cases) EXPECT_EQ(BackupCandidate(c.target, c.k), c.backup) << c.target << " " << c.k;
}

// Only a file in the way of a backup name is deleted; a folder, a link that leads nowhere, a
// socket or a FIFO there is passed over and the next name taken.
TEST(InstallBackups, WhatIsNotAFileUnderABackupNameIsPassedOver) {
  struct TCase {
    const char* what;
    // Builds the obstacle at the given path before the run starts.
    std::function<void(const fs::path&)> make;
  };
  const std::vector<TCase> cases = {
      {"a folder",
       [](const fs::path& p) {
         // The folder is given content, so deleting it would also take away a file.
         fs::create_directory(p);
         WriteFile(p / "inside", "kept");
       }},
      {"a link that leads nowhere", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere", p); }},
      {"a link to a folder", [](const fs::path& p) { fs::create_symlink(p.parent_path().parent_path() / "other", p); }},
      {"a socket",
       [](const fs::path& p) {
         // Binding a Unix socket to a path creates a socket entry there. The entry stays on disk
         // after the descriptor closes, which is what the test needs.
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path must also hold the terminating zero, hence strictly less.
         ASSERT_LT(p.string().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, p.c_str());
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
         close(fd);
       }},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh tree per case keeps obstacles from earlier cases out of the way.
    TRun run({{"texts.lan", "old"}}, {"texts.lan"});
    // The obstacle sits at the first choice of "texts.lan", so the run must pass over it.
    c.make(run.tree.suite() / "texts.la~");
    struct stat before;
    // lstat describes a link itself rather than its target, so a replaced link is detected too.
    ASSERT_EQ(lstat((run.tree.suite() / "texts.la~").c_str(), &before), 0);
    EXPECT_EQ(run.Install({"texts.lan"}), TUpdateOutcome::Installed) << Describe(run.ops.calls);
    struct stat after;
    ASSERT_EQ(lstat((run.tree.suite() / "texts.la~").c_str(), &after), 0);
    // The same inode and mode show the entry was neither removed nor replaced by something else.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Passing over the first choice sends the backup to alternative 1.
    EXPECT_EQ(ReadFile(run.tree.suite() / "texts.~01"), "old");
    EXPECT_EQ(ReadFile(run.tree.suite() / "texts.lan"), New("texts.lan"));
    // No delete aimed at the obstacle was even attempted, not just none that succeeded.
    for (const TCall& call : run.ops.calls)
      EXPECT_FALSE(call.op == TOp::Delete && fs::path(call.first).filename() == "texts.la~");
  }
}

// A second run over the files the first installed finds them in place and changes nothing, so the
// backups keep the originals, also for a source whose mode has bits a copy does not carry over.
TEST(InstallBackups, InstallingTwiceKeepsTheOriginals) {
  // Besides plain modes, the set includes setuid (04755), setgid (02750) and sticky (01644)
  // sources.
  for (const mode_t mode : {0644, 0600, 04755, 02750, 01644}) {
    SCOPED_TRACE("source mode " + std::to_string(mode));
    TRun run({{"texts.lan", "old"}, {"help.txt", "old help"}}, {"texts.lan", "help.txt"});
    // Only the source in the program's folder gets the mode, and the copied target is compared
    // against it on the second run.
    ASSERT_EQ(chmod((run.tree.prog() / "texts.lan").c_str(), mode), 0);
    ASSERT_EQ(run.Install({"texts.lan", "help.txt"}), TUpdateOutcome::Installed);
    const TFolderState first = run.Suite();
    // Marks where the second run's calls begin in the shared log.
    const size_t calls = run.ops.calls.size();
    EXPECT_EQ(run.Install({"texts.lan", "help.txt"}), TUpdateOutcome::Installed);
    EXPECT_EQ(run.Suite(), first);
    // Had the second run made fresh backups, "texts.la~" would now hold the first run's new
    // content instead of "old".
    EXPECT_EQ(run.Suite()["texts.la~"], "old");
    EXPECT_EQ(run.Suite()["help.tx~"], "old help");
    // Only calls that look are allowed from the second run on.
    for (size_t i = calls; i < run.ops.calls.size(); ++i)
      EXPECT_TRUE(OnlyLooks(run.ops.calls[i].op)) << Describe(run.ops.calls);
  }
}

// Which folders the run refuses, and that a refused run touches nothing.
TEST(InstallRecognition, RefusesAllButASuiteFolderNotItsOwn) {
  struct TCase {
    const char* what;
    // It also sets up the tree, and the program's folder always holds "texts.lan" as the source.
    std::function<std::string(TTree&)> prepare;  // returns the folder list's current folder
    TUpdateOutcome outcome;
  };
  // The program file must be a regular file whose name matches exactly; a folder of that name or a
  // differently cased name is refused. The folder comparison, by contrast, ignores case.
  const std::vector<TCase> cases = {
      {"own folder holding a program file",
       [](TTree& t) { WriteFile(t.prog() / "alvor.exe", "p"); return t.prog().string(); },
       TUpdateOutcome::Refused},
      {"own folder without a program file", [](TTree& t) { return t.prog().string(); },
       TUpdateOutcome::Refused},
      {"own folder as the list shows it with its separator",
       [](TTree& t) { WriteFile(t.prog() / "kvist.exe", "p"); return t.progFolder(); },
       TUpdateOutcome::Refused},
      {"a folder differing from the own folder only in case",
       [](TTree& t) {
         fs::create_directory(t.root() / "PROG");
         WriteFile(t.root() / "PROG" / "lomra.exe", "p");
         return (t.root() / "PROG").string();
       },
       TUpdateOutcome::Refused},
      {"none of the twelve",
       [](TTree& t) { WriteFile(t.suite() / "readme.txt", "r"); return t.suiteFolder(); },
       TUpdateOutcome::Refused},
      {"a subfolder named like a program file",
       [](TTree& t) { fs::create_directory(t.suite() / "alvor.exe"); return t.suiteFolder(); },
       TUpdateOutcome::Refused},
      {"a program name in other case",
       [](TTree& t) { WriteFile(t.suite() / "LOMRA.EXE", "p"); return t.suiteFolder(); },
       TUpdateOutcome::Refused},
      {"only the last of the twelve",
       [](TTree& t) { WriteFile(t.suite() / "lomra.exe", "p"); return t.suiteFolder(); },
       TUpdateOutcome::Installed},
      {"the first of the twelve",
       [](TTree& t) { WriteFile(t.suite() / "alvor.exe", "p"); return t.suiteFolder(); },
       TUpdateOutcome::Installed},
  };
  // Each case builds its own tree, so the files prepare writes cannot leak into another case.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTree tree;
    WriteFile(tree.prog() / "texts.lan", "new");
    const std::string current = c.prepare(tree);
    // The whole tree is taken after preparing, so a refused run must leave even the program's
    // folder as it was.
    const TFolderState before = Snapshot(tree.root());
    TDiskFileOps disk;
    TFaultyOps ops(disk);
    const TUpdateOutcome outcome =
        InstallLanguage(ops, current, tree.progFolder(), {"texts.lan"});
    EXPECT_EQ(OutcomeName(outcome), OutcomeName(c.outcome));
    // An accepted run is expected to change things, so only refusals are checked for leaving the
    // tree intact.
    if (c.outcome == TUpdateOutcome::Refused) {
      EXPECT_EQ(Snapshot(tree.root()), before);
      for (const TCall& call : ops.calls) EXPECT_TRUE(OnlyLooks(call.op)) << call.first;
    }
  }
}

// The program's own folder reached through a symbolic link, from either side, is still its own.
TEST(InstallRecognition, TheOwnFolderThroughALinkIsRefused) {
  // Covers the link given as the folder to update, and the link given as the program's folder with
  // its trailing separator.
  for (const bool linkIsCurrent : {true, false}) {
    SCOPED_TRACE(linkIsCurrent ? "the folder list shows the link" : "the program runs from the link");
    TTree tree;
    // With a program file present, recognition alone would accept this folder, so the refusal must
    // come from seeing it as the program's own.
    WriteFile(tree.prog() / "lomra.exe", "a suite program beside the tool");
    WriteFile(tree.prog() / "texts.lan", "new");
    fs::create_directory_symlink(tree.prog(), tree.root() / "link");
    const std::string link = (tree.root() / "link").string();
    const TFolderState before = Snapshot(tree.root());
    TDiskFileOps disk;
    TFaultyOps ops(disk);
    // Collects the reasons, and the last one must name the own-folder refusal.
    TUpdateReport report;
    const TUpdateOutcome outcome =
        linkIsCurrent ? InstallLanguage(ops, link, tree.progFolder(), {"texts.lan"}, &report)
                      : InstallLanguage(ops, tree.prog().string(), link + "/", {"texts.lan"}, &report);
    EXPECT_EQ(OutcomeName(outcome), OutcomeName(TUpdateOutcome::Refused));
    ASSERT_FALSE(report.reasons.empty());
    EXPECT_NE(report.reasons.back().find("this is the program's own folder"), std::string::npos);
    EXPECT_EQ(Snapshot(tree.root()), before);
    for (const TCall& call : ops.calls) EXPECT_TRUE(OnlyLooks(call.op)) << OpName(call.op);
  }
}

// An empty list is reported as NothingToDo rather than Installed, and no change is made, not even
// the run's record.
TEST(InstallRecognition, EmptyListTouchesNothing) {
  TRun run({{"texts.lan", "old"}}, {});
  const TFolderState before = run.Suite();
  EXPECT_EQ(run.Install({}), TUpdateOutcome::NothingToDo);
  EXPECT_EQ(run.Suite(), before);
  for (const TCall& call : run.ops.calls) EXPECT_TRUE(OnlyLooks(call.op)) << OpName(call.op);
}

// A whole file system in memory, to run over paths that a test may not write (the root).
class TMemoryFileOps : public IFileOps {
 public:
  // Maps full path to content; anything absent does not exist.
  std::map<std::string, std::string> files;
  // Every call except SameContent and Digest adds to this log. CopyToNewFile adds only through
  // CopyFile, so a copy refused because its target exists leaves no entry.
  std::vector<std::string> paths;  // every path handed to any call

  bool FileExists(const std::string& path) override {
    paths.push_back(path);
    return files.count(path) != 0;
  }
  bool DeleteFile(const std::string& path) override {
    paths.push_back(path);
    return files.erase(path) != 0;
  }
  bool RenameFile(const std::string& from, const std::string& to) override {
    paths.push_back(from);
    paths.push_back(to);
    // A rename never overwrites, so a taken target makes it fail.
    if (files.count(from) == 0 || files.count(to) != 0) return false;
    files[to] = files[from];
    files.erase(from);
    return true;
  }
  bool CopyFile(const std::string& source, const std::string& target) override {
    paths.push_back(source);
    paths.push_back(target);
    if (files.count(source) == 0) return false;
    // Unlike RenameFile, this overwrites an existing target.
    files[target] = files[source];
    return true;
  }
  bool CopyToNewFile(const std::string& source, const std::string& target,
                     const std::string&) override {
    // The third argument is ignored. An existing target refuses the copy before CopyFile logs
    // anything.
    return files.count(target) == 0 && CopyFile(source, target);
  }
  // Nothing is buffered in memory, so a flush always succeeds.
  bool Flush() override { return true; }
  // A path ending in '/' is a folder, and every folder exists; each file has an inode of its own.
  bool Identify(const std::string& path, TFileIdentity& id) override {
    paths.push_back(path);
    id = TFileIdentity();
    // Folders are known only by the trailing separator and are never entries in files.
    id.folder = !path.empty() && path.back() == '/';
    const auto it = files.find(path);
    id.exists = id.folder || it != files.end();
    id.regular = it != files.end();
    // The hash mixes in the content, so one path gets a new identity when its content changes.
    id.inode = std::hash<std::string>()(path + (id.regular ? it->second : ""));
    if (id.regular) id.size = static_cast<int64_t>(it->second.size());
    return true;
  }
  bool SameContent(const std::string& a, const std::string& b, bool& same) override {
    // The count checks come first, so the lookups below them never add empty entries.
    same = files.count(a) != 0 && files.count(b) != 0 && files[a] == files[b];
    return true;
  }
  bool Digest(const std::string& path, uint64_t& digest) override {
    digest = std::hash<std::string>()(files[path]);
    return files.count(path) != 0;
  }
  bool WriteNewFile(const std::string& path, const std::string& data) override {
    paths.push_back(path);
    // emplace leaves an existing entry alone, so writing over a file fails.
    return files.emplace(path, data).second;
  }
  bool ReadSmallFile(const std::string& path, size_t, std::string& data) override {
    paths.push_back(path);
    const auto it = files.find(path);
    // Set before the lookup, so LastError reports this path even after a successful read.
    error_ = {ENOENT, path};
    if (it == files.end()) return false;
    data = it->second;
    return true;
  }
  bool LockFolder(const std::string& folder) override {
    paths.push_back(folder);
    // Always succeeds; the logged folder lets a test see the lock come first.
    return true;
  }
  void UnlockFolder(const std::string&) override {}
  TFileError LastError() const override { return error_; }

 private:
  TFileError error_;
};

TEST(InstallRecognition, RootTakesNoSecondSeparator) {
  TMemoryFileOps ops;
  ops.files = {{"/lomra.exe", "p"}, {"/texts.lan", "old"}, {"/opt/orvalet/texts.lan", "new"}};
  // The folder to update is the root itself, given as "/", and the program's folder is
  // "/opt/orvalet/".
  EXPECT_EQ(InstallLanguage(ops, "/", "/opt/orvalet/", {"texts.lan"}), TUpdateOutcome::Installed);
  ASSERT_GE(ops.paths.size(), 2u);
  // The lock on the folder is the first call, made before any check of its contents.
  EXPECT_EQ(ops.paths[0], "/");  // the folder's lock
  // The first program name probed is "alvor.exe", joined to the root without a doubled separator.
  EXPECT_EQ(ops.paths[1], "/alvor.exe");
  // No path, including backups and the run's record, may carry a doubled separator.
  for (const std::string& path : ops.paths) EXPECT_EQ(path.find("//"), std::string::npos) << path;
  // The run's record file is gone by the end, and the old content sits under the first choice.
  const std::map<std::string, std::string> expected = {
      {"/lomra.exe", "p"}, {"/texts.lan", "new"}, {"/texts.la~", "old"},
      {"/opt/orvalet/texts.lan", "new"}};
  EXPECT_EQ(ops.files, expected);
}

// Five files, of which the first, third and fourth stand in the folder already.
class InstallFiveFiles : public testing::TestWithParam<bool> {
 protected:
  const std::vector<std::string> files_ = {"one.lan", "two.lan", "three.lan", "four.lan",
                                           "five.lan"};
  // "five.la~" is a stale backup with no "five.lan", so the run deletes it when it reaches the
  // fifth file.
  const TFolderState before_ = {
      {"one.lan", "old one"}, {"three.lan", "old three"}, {"four.lan", "old four"},
      {"five.la~", "stale five"}};
  // Declared after files_ and before_ so those exist when it is built.
  TRun run_{before_, files_};

  // The parameter decides whether an injected fault comes back as false or is thrown, and both
  // must lead to the same undo.
  void SetUp() override { run_.ops.throwOnFault = GetParam(); }
  std::string In(const std::string& name) const { return (run_.tree.suite() / name).string(); }

  // The calls after the faulted one that change something.
  std::vector<std::pair<TOp, std::string>> After() const {
    // The faulted call itself is left out, since seen turns true only after it is checked.
    std::vector<std::pair<TOp, std::string>> tail;
    bool seen = false;
    for (const TCall& call : run_.ops.calls) {
      // A two-path call shows as "from -> to", matching how the expected lists are written.
      if (seen && !OnlyLooks(call.op)) tail.emplace_back(call.op, call.first + (call.second.empty() ? "" : " -> " + call.second));
      seen = seen || call.faulted;
    }
    return tail;
  }
  // Any call that changes something must name neither the fourth nor the fifth file nor any name
  // that starts like their backups.
  void ExpectLaterFilesUntouched() const {
    for (const TCall& call : run_.ops.calls) {
      if (OnlyLooks(call.op)) continue;
      for (const std::string& path : {call.first, call.second}) {
        EXPECT_TRUE(path.find("/four.") == std::string::npos && path.find("/five.") == std::string::npos &&
                    path.find("/fiv") == std::string::npos) << path;
      }
    }
  }
};

// The failure falls after "three.lan" was moved aside, so the undo runs backwards from there.
TEST_P(InstallFiveFiles, ThirdCopyFailing) {
  run_.ops.failIf = [this](const TCall& call) {
    return call.op == TOp::CopyNew && call.second == In("three.lan");
  };
  EXPECT_EQ(run_.Install(files_), TUpdateOutcome::Failed);
  // Traced: three's old file comes back from "three.la~"; the new "two.lan", which had no old
  // file, is deleted; "one.lan" is deleted and its old file restored. The changes are flushed, the
  // run's record is deleted and that is flushed again.
  const std::vector<std::pair<TOp, std::string>> expected = {
      {TOp::Rename, In("three.la~") + " -> " + In("three.lan")},
      {TOp::Delete, In("two.lan")},
      {TOp::Delete, In("one.lan")},
      {TOp::Rename, In("one.la~") + " -> " + In("one.lan")},
      {TOp::Flush, ""},
      {TOp::Delete, In(".orvalet-run")},
      {TOp::Flush, ""}};
  EXPECT_EQ(After(), expected) << Describe(run_.ops.calls);
  // The stale "five.la~" is still present because the fifth file was never reached.
  EXPECT_EQ(run_.Suite(), before_);
  EXPECT_EQ(run_.tree.Outside(), run_.outsideBefore);
  ExpectLaterFilesUntouched();
}

TEST_P(InstallFiveFiles, FirstCopyFailing) {
  run_.ops.failIf = [this](const TCall& call) {
    return call.op == TOp::CopyNew && call.second == In("one.lan");
  };
  EXPECT_EQ(run_.Install(files_), TUpdateOutcome::Failed);
  // Only the first file's move aside has to be undone.
  const std::vector<std::pair<TOp, std::string>> expected = {
      {TOp::Rename, In("one.la~") + " -> " + In("one.lan")}, {TOp::Flush, ""},
      {TOp::Delete, In(".orvalet-run")}, {TOp::Flush, ""}};
  EXPECT_EQ(After(), expected) << Describe(run_.ops.calls);
  EXPECT_EQ(run_.Suite(), before_);
}

TEST_P(InstallFiveFiles, FlushFailingUndoesTheWholeRun) {
  // The flush of the run's files, after the last copy, fails.
  bool copied = false, failed = false;
  // Fails just the first flush after any copy, once; the assignment in the return both records the
  // fault and reports it.
  run_.ops.failIf = [&](const TCall& call) {
    copied = copied || call.op == TOp::CopyNew;
    if (!copied || failed || call.op != TOp::Flush) return false;
    return failed = true;
  };
  EXPECT_EQ(run_.Install(files_), TUpdateOutcome::Failed);
  // The stale "five.la~" was already deleted while the fifth file was handled, and the undo does
  // not bring it back.
  EXPECT_EQ(run_.Suite(), (TFolderState{{"one.lan", "old one"}, {"three.lan", "old three"},
                                        {"four.lan", "old four"}}));
}

TEST_P(InstallFiveFiles, AllSucceeding) {
  EXPECT_EQ(run_.Install(files_), TUpdateOutcome::Installed);
  TFolderState after;
  // Files without an old version get no backup, and the stale "five.la~" is gone.
  for (const std::string& name : files_) after[name] = New(name);
  after["one.la~"] = "old one";
  after["three.la~"] = "old three";
  after["four.la~"] = "old four";
  EXPECT_EQ(run_.Suite(), after);
  ASSERT_FALSE(run_.ops.calls.empty());
  // The last change is a flush, so the removal of the record is itself made durable.
  EXPECT_EQ(LastChange(run_.ops.calls).op, TOp::Flush);
  // Three flushes whatever the number of files: the record, the files, the record removed.
  int flushes = 0;
  for (const TCall& call : run_.ops.calls) flushes += call.op == TOp::Flush;
  EXPECT_EQ(flushes, 3);
}

// Runs every case once with faults returned as false and once with them thrown.
INSTANTIATE_TEST_SUITE_P(FaultAsFalseOrThrown, InstallFiveFiles, testing::Bool());

}  // namespace
