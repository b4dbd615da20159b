// TForm: a top-level window of the program. It owns its screen window and the composed picture of
// its client area, moves the focus with the dialog keys, and runs its create, show, activate, key
// and destroy events.
#pragma once
#include <memory>
#include <vector>

#include "platform/forms/DirtyRegion.h"
#include "platform/forms/WinControl.h"

enum TPosition : uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
enum TBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Entries of a window's system menu.
enum TSystemCommand : uint16_t { SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_SEPARATOR, SC_CLOSE };

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  // The frame around the client area of a sizeable window: 4 pixels each side, 19 for the caption.
  static constexpr int kFrameWidth = 4;
  static constexpr int kCaptionHeight = 19;
  int OuterWidth() const;
  int OuterHeight() const;
  void SetOuterSize(int width, int height);
  void SetClientSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

  bool KeyPreview = false;
  TPosition Position = poDesigned;
  uint8_t BorderIcons = (1 << biSystemMenu) | (1 << biMinimize) | (1 << biMaximize);
  TFormBorderStyle BorderStyle = bsSizeable;
  int HelpContext = 0;
  bool IsDialog = false;  // a message box: never the application's active form

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDestroy;

  // Runs OnCreate; the streaming reader calls it once all controls exist.
  void DoCreate();

  // The window's system menu: removing entries by position removes what the frame offers.
  const std::vector<TSystemCommand>& SystemMenu() const { return systemMenu_; }
  bool RemoveSystemMenuItem(int position);

  // The control the mouse is captured to (null: the control under the mouse takes its input).
  TControl* CaptureControl() const { return mouseTarget_; }
  void SetCaptureControl(TControl* control) { mouseTarget_ = control; }
  // A control of the form is going away: the form lets go of it as the focused control, the
  // control the mouse is captured to and the one last pressed.
  void ForgetControl(TControl* control);

  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);  // moves the focus, with CM_EXIT and CM_ENTER
  // The next control in tab order after current (forward or back), as the dialog keys move.
  TWinControl* FindNextControl(TWinControl* current, bool forward, bool checkTabStop) const;
  void SelectNext(TWinControl* current, bool forward, bool checkTabStop);

  // Window life on the screen.
  void Show();  // OnShow, then the window appears and is activated
  void Hide();
  void Close();
  bool HasWindow() const { return handle_ != 0; }
  TWindowHandle Handle() const { return handle_; }
  bool Active() const { return active_; }
  void Activate();  // becomes the application's active form: focus, then OnActivate
  void Deactivate() { active_ = false; }

  // Painting: invalidations of the form's controls gather into one paint of the window, which
  // composes and hands to the screen only the rectangles that changed.
  void InvalidateFormRect(const TRect& r);
  bool PaintPending() const { return !dirty_.IsEmpty(); }
  const std::vector<TRect>& PendingAreas() const { return dirty_.Rects(); }
  void PaintPendingNow();  // composes the invalid area and hands it to the screen
  const TBitmap& Picture() const { return picture_; }

  void HandleScreenEvent(const TScreenEvent& e);
  void Invalidate() override;
  void SetBounds(int left, int top, int width, int height) override;

  // The text of a message box, for readers of the screen.
  void SetDialogText(const std::string& text) { dialogText_ = text; }
  // The window's icon; the form keeps a copy.
  void SetIcon(const TBitmap& icon);

  // Default answers to keys that no handler took: Alt+F4 closes, F1 asks for help.
  virtual void DefaultKeyDown(uint16_t key, TShiftState shift);

  const TClassInfo& ClassInfo() const override;
  static TPropertyList FormProps();  // the published properties of a form, for derived forms

 protected:
  void WndProc(TMessage& m) override;
  void CMDialogKey(TMessage& m);
  void PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip) override;
  void CMTextChanged(TMessage& m) override;
  TWindowActions Actions() const;

 private:
  void CreateScreenWindow();
  // The control that takes a mouse event at a point of the client area (the captured control, else
  // the one under the point, else the form), and the point in its own coordinates.
  TControl* MouseTarget(int x, int y, TPoint& local);
  TWindowHandle handle_ = 0;
  bool active_ = false;
  TWinControl* activeControl_ = nullptr;
  std::vector<TSystemCommand> systemMenu_{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_SEPARATOR, SC_CLOSE};
  TBitmap picture_;
  TDirtyRegion dirty_;
  std::string dialogText_;
  std::unique_ptr<TBitmap> icon_;
  TControl* mouseTarget_ = nullptr;  // the control the mouse is captured to
  TControl* lastDownControl_ = nullptr;
  int64_t lastDownTime_ = -1000000;
  TPoint lastDownPos_{};
  TMouseButton lastDownButton_ = mbLeft;
};
