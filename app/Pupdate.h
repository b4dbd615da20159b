// Pupdate: the main window of the update tool: its texts, the settings check when it is shown,
// the caption clock, the key handling, the ways out, and the update button.
#pragma once
#include <memory>
#include <string>

#include "platform/forms/Form.h"

class TTimer;
class TImage;
class TButtonGX;
class TLabelGX;
class TDriveComboBox;
class TDirectoryListBox;
class TStringList;
class IFileOps;

class TWupdate : public TForm {
 public:
  // Creates the window from its stored layout; FormCreate runs once every control exists.
  explicit TWupdate(TComponent* owner);
  ~TWupdate() override;

  // Published parts.
  TTimer* Timer1 = nullptr;
  TImage* Ilogin = nullptr;
  TButtonGX* Bafslut = nullptr;
  TLabelGX* Lheader = nullptr;
  TButtonGX* Bupdate = nullptr;
  TDriveComboBox* DriveComboBox1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;

  // Published handlers.
  void FormKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void FormCreate(TObject* Sender);
  void Timer1Timer(TObject* Sender);
  void FormActivate(TObject* Sender);
  void BafslutClick(TObject* Sender);
  void FormKeyPress(TObject* Sender, char& Key);
  void FormShow(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void BupdateClick(TObject* Sender);

  // What the update procedure reads, and what tests look at.
  const TStringList* LanguageFilesList() const { return LanguageFiles; }
  const std::string& LanguageNameText() const { return LanguageName; }
  const std::string& MsgUpdateOkText() const { return MsgUpdateOk; }
  const std::string& MsgUpdateErrorText() const { return MsgUpdateError; }
  const std::string& MsgNoValidExeText() const { return MsgNoValidExe; }
  const std::string& MsgSettingsErrorText() const { return MsgSettingsError; }
  const std::string& MsgNotRunningLocalText() const { return MsgNotRunningLocal; }

  // The file operations of the update procedure (the disk unless a test gives others).
  void SetFileOps(IFileOps* ops) { fileOps_ = ops; }

  const TClassInfo& ClassInfo() const override;

  // The fixed texts.
  static constexpr const char* kTitle = "Orvalet";

 private:
  void ShowMessage(const std::string& text);

  std::string HeaderText;
  std::string MsgNotRunningLocal;
  std::string MsgSettingsError;
  std::string MsgUpdateOk;
  std::string MsgUpdateError;
  std::string MsgNoValidExe;
  std::string LanguageName;
  TStringList* LanguageFiles = nullptr;

  std::unique_ptr<IFileOps> diskOps_;
  IFileOps* fileOps_ = nullptr;
};

extern TWupdate* Wupdate;

// Rolls back the unfinished runs of the update listed in the per-user state folder, before the
// main window shows: one message names each folder rolled back; what was done and what could not
// be goes to standard error and the log. A folder that cannot be reached stays listed for the
// next start; the program starts all the same.
void RecoverRunsAtStart(IFileOps& ops, const std::string& stateFolder);
