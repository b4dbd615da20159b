// TDriveComboBox: a drop-down list of the machine's drives (mounted file systems, by mount point).
// The box shows the chosen drive with a drop button at its right. A click on it, Alt+Down,
// Alt+Up or F4 opens the list below the box (above it when the form has no room below); the
// mouse or the arrow keys and Enter choose from it, and Escape, a click outside or the focus
// leaving close it unchanged. While the list is closed the arrow keys, Home and End change the
// drive directly. Typing a character selects the next drive whose name (its mount point's last
// folder) starts with it, as the folder list's type-ahead does; the wheel scrolls the open list. The drives are read afresh from the mount table each time the list opens and
// each time the keys step through them, so a drive mounted after start appears. Choosing a drive
// moves the linked folder list to the drive's root, unless the list's folder lies on that drive
// already; when the folder list moves to another drive, the box follows it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/TypeAhead.h"
#include "platform/forms/WinControl.h"
#include "platform/system/Drives.h"

class TDriveDropList;

class TDriveComboBox : public TCustomControl, private TDirListFollower {
 public:
  static constexpr int kItemHeight = 16;  // a line of the drop-down list
  static constexpr int kDropLines = 8;    // lines shown before the list scrolls

  explicit TDriveComboBox(TComponent* owner);
  ~TDriveComboBox() override;

  // The chosen drive: a mount point such as "/" or "/media/usb".
  const std::string& Drive() const { return drive_; }
  // Chooses the drive that holds path (a mount point, or any absolute path on one); when it is
  // another drive than the chosen one, the linked folder list moves to its root and OnChange runs.
  // A path that no drive holds changes nothing.
  void SetDrive(const std::string& path);

  TDirectoryListBox* DirList() const { return dirList_; }
  // Links a folder list; the box then shows the drive of the list's folder.
  void SetDirList(TDirectoryListBox* list);

  // The drives listed, sorted by mount point; ItemIndex is the chosen one's place (-1 when the
  // chosen drive is not listed).
  const std::vector<std::string>& Drives() const override { return drives_; }
  int ItemIndex() const;
  // Reads the drives from the machine's mount table again (also done each time the list opens).
  void BuildList();
  // Where BuildList reads the machine's drives: ReadDrives unless a test gives another reader,
  // which then stands for the mount table as it changes. Reads the drives from it at once.
  void SetDriveReader(std::function<std::vector<std::string>()> reader);
  // Lists these drives instead of the machine's, until BuildList; with a folder list linked, the
  // box then shows the listed drive that holds the list's folder.
  void SetDriveList(std::vector<std::string> drives);

  bool DroppedDown() const { return dropped_; }
  void DropDown();
  // Closes the drop-down list; with accept, the line marked in it becomes the chosen drive.
  void CloseUp(bool accept);
  // The line marked in the open list (-1 while closed), and the list's area in the form.
  int DropIndex() const;
  TRect DropRect() const;

  TNotifyEvent OnChange;

  void Paint() override;
  intptr_t GetDlgCode() override { return DLGC_WANTARROWS; }
  void WndProc(TMessage& m) override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void CNKeyDown(TMessage& m) override;
  void CMEnter(TMessage& m) override;
  void CMExit(TMessage& m) override;
  void CMVisibleChanged(TMessage& m) override;
  void CMEnabledChanged(TMessage& m) override;

 private:
  // A drive chosen by the user: the folder list goes to its root, unless its folder is on it.
  void ChooseDrive(int index);
  // The folder list moved: show the drive of its folder.
  void DirListChanged() override;
  void DirListUnlinked() override { dirList_ = nullptr; }
  void Changed(const std::string& old);

  std::vector<std::string> drives_;
  bool machineDrives_ = true;  // drives_ come from the mount table
  std::function<std::vector<std::string>()> readDrives_ = ReadDrives;
  std::string drive_;
  TDirectoryListBox* dirList_ = nullptr;
  TDriveDropList* dropList_ = nullptr;  // created when first opened; owned by the box
  bool dropped_ = false;
  char swallowChar_ = 0;  // the character of a key that closed the list goes no further
  TTypeAhead typeAhead_;
};

// Draws the small hard-disk glyph of a drive, 16 x 10 pixels with its top-left corner at (x, y).
void DrawDriveGlyph(TCanvas& canvas, int x, int y);
