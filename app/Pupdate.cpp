/*
 * Builds the main window from its stored layout and runs the interactive update. The constructor
 * registers each part and handler by name, reads the embedded layout, and throws if a part is
 * missing. FormCreate records ProgramFolder and looks up the texts once. FormShow reads the
 * settings into LanguageFiles or ends the program, and BupdateClick passes the chosen folder and
 * those files to RunUpdate through fileOps_, the disk unless SetFileOps replaced it. Each update
 * is logged before its message shows; RecoverRunsAtStart is a separate step taken before the
 * window shows.
 */
#include "app/Pupdate.h"

#include <iostream>
#include <stdexcept>

#include "app/Pcommon.h"
#include "app/PupdateInstall.h"
#include "app/PupdateLog.h"
#include "app/PupdateOutcome.h"
#include "app/PupdateRecovery.h"
#include "app/PupdateSettings.h"
#include "app/Resources.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "platform/forms/Application.h"
#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/DriveComboBox.h"
#include "platform/forms/Image.h"
#include "platform/forms/StringList.h"
#include "platform/forms/Timer.h"
#include "platform/graphics/Bmp.h"
#include "platform/streaming/FormDescription.h"
#include "platform/system/Drives.h"
#include "platform/system/FileOps.h"
#include "platform/system/Locale.h"
#include "platform/system/Paths.h"
#include "platform/system/ProgramFile.h"

TWupdate* Wupdate = nullptr;

namespace {

// Returns a setter for a published part: the lambda keeps a reference to the member pointer, and a
// part of another class, or none at all, throws instead of leaving the member null.
template <class T>
std::function<void(TComponent*)> Field(T*& slot) {
  return [&slot](TComponent* c) {
    slot = dynamic_cast<T*>(c);
    if (!slot) throw std::runtime_error("a published part has the wrong class");
  };
}

using TNotify = std::function<void(TObject*)>;
using TKey = std::function<void(TObject*, uint16_t&, TShiftState)>;
using TKeyChar = std::function<void(TObject*, char&)>;

}  // namespace

TWupdate::TWupdate(TComponent* owner) : TForm(owner) {
  // The global points at this window from the start of construction, before the layout is read or
  // any handler runs.
  Wupdate = this;
  // diskOps_ owns the default operations for the window's lifetime; fileOps_ is what BupdateClick
  // uses, so a test can swap it without the disk ones being freed.
  diskOps_ = std::make_unique<TDiskFileOps>();
  fileOps_ = diskOps_.get();

  // These names must match the ones in the stored layout, and they are registered before
  // ReadComponent reads it.
  PublishField("Timer1", Field(Timer1));
  PublishField("Ilogin", Field(Ilogin));
  PublishField("Bafslut", Field(Bafslut));
  PublishField("Lheader", Field(Lheader));
  PublishField("Bupdate", Field(Bupdate));
  PublishField("DriveComboBox1", Field(DriveComboBox1));
  PublishField("DirectoryListBox1", Field(DirectoryListBox1));

  PublishMethod("FormKeyDown", TKey([this](TObject* s, uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); }));
  PublishMethod("FormCreate", TNotify([this](TObject* s) { FormCreate(s); }));
  PublishMethod("Timer1Timer", TNotify([this](TObject* s) { Timer1Timer(s); }));
  PublishMethod("FormActivate", TNotify([this](TObject* s) { FormActivate(s); }));
  PublishMethod("BafslutClick", TNotify([this](TObject* s) { BafslutClick(s); }));
  PublishMethod("FormKeyPress", TKeyChar([this](TObject* s, char& k) { FormKeyPress(s, k); }));
  PublishMethod("FormShow", TNotify([this](TObject* s) { FormShow(s); }));
  PublishMethod("FormDestroy", TNotify([this](TObject* s) { FormDestroy(s); }));
  PublishMethod("BupdateClick", TNotify([this](TObject* s) { BupdateClick(s); }));

  ReadComponent(std::string(EmbeddedResource("Pupdate.form")), *this);
  // A part the layout does not name keeps its null initialiser, so each one is checked before
  // anything uses it.
  if (!Timer1 || !Ilogin || !Bafslut || !Lheader || !Bupdate || !DriveComboBox1 || !DirectoryListBox1)
    throw std::runtime_error("the stored layout lacks a part of the main window");

  // The logo and the icon are built in beside the layout.
  std::string_view logo = EmbeddedResource("Logo.bmp");
  Ilogin->LoadFromBmp(reinterpret_cast<const uint8_t*>(logo.data()), logo.size());
  std::string_view iconBytes = EmbeddedResource("Icon.bmp");
  TBitmap icon;
  // An icon that fails to decode leaves the window's icon unchanged.
  if (LoadBmp(reinterpret_cast<const uint8_t*>(iconBytes.data()), iconBytes.size(), icon)) SetIcon(icon);

  // Runs last, after the check above, so FormCreate finds every control in place.
  DoCreate();
}

TWupdate::~TWupdate() {
  // Cleared only while it still points here, so destroying an older window leaves a newer one
  // registered.
  if (Wupdate == this) Wupdate = nullptr;
}

const TClassInfo& TWupdate::ClassInfo() const {
  static const TClassInfo info{"TWupdate", nullptr, FormProps()};
  return info;
}

void TWupdate::ShowMessage(const std::string& text) { Application->MessageBox(text, kTitle); }

// Each removal shifts the later menu items up. From Restore, Move, Size, Minimise, Maximise,
// separator, Close, removing 2 drops Size, 5 drops Close, 2 drops Minimise, 2 drops Maximise, 0
// drops Restore and 1 drops the separator, leaving only Move.
void TWupdate::FormCreate(TObject*) {
  std::string exe = Application->ExeName.empty() ? ProgramFileName() : Application->ExeName;
  ProgramFolder = FolderOf(exe);
  LanguageFiles = new TStringList();

  // Of the standard menu (Restore, Move, Size, Minimise, Maximise, separator, Close) only Move
  // stays; without Close the frame offers no close button either.
  for (int position : {2, 5, 2, 2, 0, 1}) RemoveSystemMenuItem(position);

  // Texts are read once here; with no library bound, each stays empty for the window's life.
  HeaderText = LookupText("updatemodeselectpathex");
  Bafslut->SetCaption(LookupText("Afslut"));
  Bupdate->SetCaption(LookupText("updatemodeupdate"));
  MsgSettingsError = LookupText(kKeySettingsError);
  MsgUpdateOk = LookupText(kKeyUpdateOk);
  MsgUpdateError = LookupText(kKeyUpdateError);
  MsgNotRunningLocal = LookupText("updatemodemessageexenotrunningandlocal");
  MsgNoValidExe = LookupText(kKeyNoValidExe);
}

void TWupdate::FormShow(TObject*) {
  // Cleared first so that showing the window again does not list the files twice.
  LanguageFiles->Clear();
  TLanguageSettings settings = ReadLanguageSettings(ProgramFolder);
  for (const std::string& name : settings.Files) LanguageFiles->Add(name);
  LanguageName = settings.LanguageName;

  if (settings.Valid()) {
    Lheader->SetCaption(HeaderText);
    DriveComboBox1->SetDrive(DriveOfPath(ProgramFolder, ReadDrives()));
    DirectoryListBox1->SetDirectory(ProgramFolder);
  } else {
    // The window shows one message; standard error and the log name every bad entry.
    TellRun(LogEntryOfSettings(settings, ProgramFolder), OrvaletStateFolder(), std::cerr);
    ShowMessage(MsgSettingsError);
    // Ends the program right after the message.
    BafslutClick(this);
  }
}

void TWupdate::FormActivate(TObject*) {
  ShowMessage(MsgNotRunningLocal);
  DirectoryListBox1->SetFocus();
}

void TWupdate::Timer1Timer(TObject*) {
  Timer1->SetEnabled(false);
  // The caption reads "Orvalet: <language>   <time>", with the language from the settings and the
  // current time in the long format.
  SetCaption(std::string(kTitle) + ": " + LanguageName + "   " + CurrentLongTimeString());
  Timer1->SetEnabled(true);
}

void TWupdate::FormKeyDown(TObject*, uint16_t& Key, TShiftState Shift) {
  // Alt+F4 and F1 are swallowed; with Close also gone from the menu, this leaves Afslut and Escape
  // as the ways out.
  if (Key == VK_F4 && Shift == ssAlt) Key = 0;
  if (Key == VK_F1) Key = 0;
  if (Key == VK_F12) Application->HelpContext(HelpContext);
}

void TWupdate::FormKeyPress(TObject*, char& Key) {
  if (Key == 27) BafslutClick(this);
}

void TWupdate::BafslutClick(TObject*) { Application->Terminate(); }

void TWupdate::FormDestroy(TObject*) {
  // Nulled so that LanguageFilesList gives null afterwards rather than a freed list.
  delete LanguageFiles;
  LanguageFiles = nullptr;
}

void TWupdate::BupdateClick(TObject*) {
  TUpdateReport report;
  const std::string folder = DirectoryListBox1->Directory();
  try {
    std::vector<std::string> files;
    for (int i = 0; i < LanguageFiles->Count(); ++i) files.push_back((*LanguageFiles)[i]);
    RunUpdate(*fileOps_, {folder, ProgramFolder, files, OrvaletStateFolder()}, &report);
  } catch (...) {
    report.outcome = TUpdateOutcome::Failed;
  }
  // The reasons go to standard error and the run to the log before the message holds the window.
  TellRun(LogEntryOfInstall(report, folder, LanguageName), OrvaletStateFolder(), std::cerr);
  // The same text as MsgUpdateOk, MsgNoValidExe or MsgUpdateError, by the one table of outcomes
  // that the quiet mode prints from too.
  ShowMessage(LookupText(OutcomeMessageKey(report.outcome)));
}

// Recovery is logged only when it undid, kept or reported something. Each undone folder then gets
// its own message box, with the recovered text and the folder on the next line.
void RecoverRunsAtStart(IFileOps& ops, const std::string& stateFolder) {
  const TRecoveryReport recovery = RecoverUnfinishedRuns(ops, stateFolder);
  if (!recovery.reasons.empty() || !recovery.undone.empty() || !recovery.kept.empty())
    TellRun(LogEntryOfRecovery(recovery), stateFolder, std::cerr);
  for (const std::string& folder : recovery.undone)
    Application->MessageBox(LookupText(kKeyRunRecovered) + "\n" + folder, TWupdate::kTitle);
}
