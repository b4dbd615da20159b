// TWinControl: a control with a window of its own inside its form: children, tab order, focus and
// keyboard input in the platform's orders. TCustomControl adds its own canvas and the Paint hook.
#pragma once
#include <vector>

#include "platform/forms/Control.h"

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  bool IsWindowed() const override { return true; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_[static_cast<size_t>(i)]; }
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  // The controls standing on this one, in their order.
  void GetChildren(const std::function<void(TComponent*)>& visit) const override;
  // The deepest visible, enabled child at a point of the client area (or null).
  TControl* ControlAtPos(int x, int y) const;

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v) { tabStop_ = v; }
  int TabOrder() const;
  void SetTabOrder(int order);
  // The windowed children in tab order.
  std::vector<TWinControl*> TabList() const;

  bool Focused() const;
  virtual bool CanFocus() const;
  virtual void SetFocus();

  // Keyboard hooks and events.
  virtual void KeyDown(uint16_t& key, TShiftState shift);
  virtual void KeyUp(uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // The keys the control wants for itself (WM_GETDLGCODE).
  virtual intptr_t GetDlgCode() { return 0; }

  // Runs a key-down for this focused control in the platform's order: the key notification first,
  // then the ordinary key-down with the form's key preview. Returns false when the notification
  // consumed the key (a dialog key the form took): such a key types no character either.
  bool DispatchKeyDown(uint16_t key, TShiftState shift, bool repeat);
  void DispatchKeyUp(uint16_t key, TShiftState shift);
  void DispatchChar(char ch);

  // Composes the control and its children onto a surface; origin is the control's position there.
  virtual void PaintTo(TBitmap& surface, TPoint origin, const TRect& clip);

  void WndProc(TMessage& message) override;

  static TPropInfo TabOrderProp();
  static TPropInfo TabStopProp(std::optional<int64_t> def);
  static TPropInfo OnEnterProp();
  static TPropInfo OnExitProp();
  static TPropInfo OnKeyDownProp();
  static TPropInfo OnKeyPressProp();
  static TPropInfo OnKeyUpProp();

 protected:
  void CMEnabledChanged(TMessage& m) override;
  void CMFontChanged(TMessage& m) override;
  void CMColorChanged(TMessage& m) override;
  virtual void CNKeyDown(TMessage& m);
  virtual void CNChar(TMessage& m);
  virtual void CMEnter(TMessage& m);
  virtual void CMExit(TMessage& m);
  virtual void WMEraseBkgnd(TMessage& m);
  // Paints the control's own client area (not its children).
  virtual void PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip);
  bool DoKeyDown(uint16_t& key, intptr_t keyData);
  bool DoKeyPress(char& key);

 private:
  std::vector<TControl*> controls_;
  bool tabStop_ = false;
  int tabOrder_ = -1;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;
  TCanvas& Canvas() { return canvas_; }
  virtual void Paint() {}

 protected:
  void PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip) override;

 private:
  TCanvas canvas_;
};

// Converts key data of a key message into the shift state.
TShiftState KeyDataToShiftState(intptr_t keyData);
