// TDirectoryListBox: a list that shows the path of its current folder, one line per level ("/"
// first, then each folder down to the current one), followed by the current folder's subfolders.
// A click selects a line; a double-click, or Enter, opens the selected line: it becomes the
// current folder (opening a line of the path goes up).
//
// Subfolders are listed in name order, letters compared without regard to case; names that start
// with "." (hidden folders) come after the others, so that ordinary folders lead and hidden ones
// such as a Wine prefix can still be reached. Links to folders count as folders. A folder that
// cannot be read shows its path and no subfolders.
//
// Each level indents a step, but at any depth the current folder and its subfolders keep room for
// their names: once a step more would push them out, indentation stops growing (the subfolders
// stay a step in from the current folder). The mouse wheel scrolls three lines a notch; a held
// scroll bar arrow or track repeats. Typing a character selects the next line whose name starts
// with it, without regard to case as the locale folds letters (see TTypeAhead).
#pragma once
#include <string>
#include <vector>

#include "platform/forms/AutoRepeat.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/TypeAhead.h"
#include "platform/forms/WinControl.h"
#include "platform/system/Paths.h"

// One that follows a folder list (the drive selector): the list announces each change of its folder
// to it and tells it when the link ends, and asks it which drives there are. The follower keeps its
// own link to the list; the list keeps only whom to tell.
class TDirListFollower {
 public:
  virtual void DirListChanged() = 0;   // the list moved to another folder
  virtual void DirListUnlinked() = 0;  // the list goes away, or another follows it from now on
  virtual const std::vector<std::string>& Drives() const = 0;

 protected:
  ~TDirListFollower() = default;
};

class TDirectoryListBox : public TCustomControl {
 public:
  explicit TDirectoryListBox(TComponent* owner);
  ~TDirectoryListBox() override;

  // The current folder: an absolute path without a trailing separator, except the root "/".
  const std::string& Directory() const { return directory_; }
  // Makes path the current folder: a relative path is taken from the working folder, and empty,
  // "." and ".." parts and trailing separators are resolved away. Reads its subfolders, selects
  // its line, and runs OnChange when the folder changed. An empty path changes nothing.
  void SetDirectory(const std::string& path);
  // The drive (mount point) that holds the current folder; the linked drive selector's drives
  // when there is one, else the machine's.
  std::string Drive() const;
  // Moves to the root of drive, unless the current folder lies on that drive already.
  void SetDrive(const std::string& drive);
  // Reads the current folder's subfolders again, keeping the selected line where it still exists.
  void Update();

  // The one that follows the list (null: none). Setting another unlinks the one before.
  TDirListFollower* Follower() const { return follower_; }
  void SetFollower(TDirListFollower* follower);

  // The lines: their text as shown, the folder each one names, and its level of indent.
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Items(int index) const { return lines_.at(static_cast<size_t>(index)).Text; }
  const std::string& GetItemPath(int index) const { return lines_.at(static_cast<size_t>(index)).Path; }
  int ItemLevel(int index) const { return lines_.at(static_cast<size_t>(index)).Level; }
  // Lines 0 .. PathLineCount() - 1 are the path; the last of them is the current folder.
  int PathLineCount() const { return pathLines_; }

  // The selected line (-1 only while there are no lines); setting it scrolls it into view.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int index);
  // The first line shown.
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int index);
  // Opens the selected line.
  void OpenCurrent();

  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int h);

  // The line under a point of the control, or -1.
  int ItemAtPos(int x, int y) const;
  // A line's rectangle in the control (it may lie outside the visible area).
  TRect ItemRect(int index) const;
  // The lines that fit whole in the visible area (at least 1).
  int VisibleLineCount() const;
  bool ScrollBarVisible() const { return !Geometry().Bar.IsEmpty(); }
  // The scroll bar's rectangle in the control (empty without one).
  TRect ScrollBarRect() const { return Geometry().Bar; }

  TNotifyEvent OnChange;

  void Paint() override;
  intptr_t GetDlgCode() override { return DLGC_WANTARROWS; }
  void WndProc(TMessage& m) override;
  void SetBounds(int left, int top, int width, int height) override;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

 protected:
  void KeyDown(uint16_t& key, TShiftState shift) override;
  void KeyPress(char& key) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  bool MouseWheel(TShiftState shift, int delta, int x, int y) override;
  void DblClick() override;
  void CMEnter(TMessage& m) override;
  void CMExit(TMessage& m) override;

 private:
  struct TLine {
    std::string Text;
    std::string Path;
    int Level = 0;
    bool OnPath = false;  // a line of the current folder's path (an open folder)
  };
  struct TGeometry {
    TRect Lines;  // where the lines are drawn
    TRect Bar;    // the scroll bar, empty when every line fits
  };
  TGeometry Geometry() const;
  // Keeps the scroll bar's place, range and position in step with the lines and TopIndex.
  void SyncScrollBar();
  void BuildLines();
  // Moves the selection, scrolls it into view and repaints.
  void Select(int index);
  void MakeVisible(int index);
  void Changed();

  std::string directory_;
  std::vector<TLine> lines_;
  int pathLines_ = 0;
  int itemIndex_ = -1;
  int topIndex_ = 0;
  int itemHeight_ = 16;
  TVScrollBar scrollBar_;
  TAutoRepeat scrollRepeat_;  // a held arrow or track of the scroll bar
  TTypeAhead typeAhead_;
  bool selecting_ = false;       // the left button is down on the lines
  bool lastDownOnLine_ = false;  // the last press hit a line (a double-click there opens it)
  bool openedOnDblClick_ = false;  // a double-click opened a line; its press needs no more
  TDirListFollower* follower_ = nullptr;  // the drive selector linked to this list
};

// The names of the subfolders of folder, in the list's order; empty when it cannot be read.
std::vector<std::string> ReadSubfolders(const std::string& folder);
