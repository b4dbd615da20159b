// TControl: position, size, caption, font, colour, enabled and visible state, invalidation, numbered
// message dispatch and the mouse hooks; TGraphicControl: a control without a window of its own that
// paints on its parent through a canvas with its origin at the control.
#pragma once
#include <cstdint>
#include <string>

#include "platform/components/Component.h"
#include "platform/forms/Messages.h"
#include "platform/graphics/Canvas.h"
#include "platform/screen/Screen.h"

class TWinControl;
class TForm;

enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 3,
  csSetCaption = 1u << 5,
  csOpaque = 1u << 6,
  csDoubleClicks = 1u << 7,
  csNoStdEvents = 1u << 12,
};
using TControlStyle = uint32_t;

enum TControlStateFlag : uint32_t { csClicked = 1u << 2 };
using TControlState = uint32_t;

using TNotifyEvent = TEvent<void(TObject* Sender)>;
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key)>;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  // A control stands on parent when it is a windowed control, and on nothing otherwise.
  void SetParentComponent(TComponent* parent) override;
  TComponent* GetParentComponent() const override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  TRect ClientRect() const { return {0, 0, width_, height_}; }

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);

  // The control's font; changing it through SetFont turns ParentFont off.
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);

  bool Enabled() const { return enabled_; }
  // Disabling a control ends a press on it: it gives up the mouse capture and does not click.
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Visible, with every parent visible too.
  bool Showing() const;

  TControlStyle ControlStyle = 0;
  TControlState ControlState = 0;

  // Requests a repaint of the control's area; the platform gathers requests into one paint.
  virtual void Invalidate();
  // Sends a numbered message to the control and returns its result.
  intptr_t Perform(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
  virtual void WndProc(TMessage& message);

  // The control's area in the coordinates of its top-level form's client area.
  TRect FormRect() const;
  TForm* ParentForm() const;
  virtual bool IsWindowed() const { return false; }

  // Mouse input, in the platform's orders (capture, click mark, Click before the MouseUp hook).
  void HandleMouseDown(TMouseButton button, TShiftState shift, int x, int y, bool dblClick);
  void HandleMouseUp(TMouseButton button, TShiftState shift, int x, int y);
  void HandleMouseMove(TShiftState shift, int x, int y);
  // The wheel turned by delta notches (positive away from the user) with the mouse at (x, y):
  // offered to this control, then to each parent in turn until one scrolls.
  void HandleMouseWheel(TShiftState shift, int delta, int x, int y);

  // The mouse is captured to the control from a left press to its release.
  void SetMouseCapture(bool capture);

  virtual void Click();
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  // True when the control scrolled (or otherwise used the turn); the default uses none.
  virtual bool MouseWheel(TShiftState shift, int delta, int x, int y);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // Paints a windowless control; the canvas has its origin at the control.
  virtual void PaintControl(TCanvas& canvas);

  // Published properties shared by the platform's controls. A stored position or size lies in
  // StoredCoordinate's range.
  static TPropInfo LeftProp();
  static TPropInfo TopProp();
  static TPropInfo WidthProp();
  static TPropInfo HeightProp();
  static TPropInfo CaptionProp();
  static TPropInfo ColorProp(std::optional<int64_t> def);
  static TPropInfo EnabledProp();
  static TPropInfo VisibleProp();
  static TPropInfo ParentFontProp();
  static TPropInfo ParentColorProp();
  static TPropertyList FontProps();  // Font.Charset, Font.Color, Font.Height, Font.Name, Font.Style
  static TPropInfo OnClickProp();
  static TPropInfo OnDblClickProp();
  static TPropInfo OnMouseDownProp();
  static TPropInfo OnMouseMoveProp();
  static TPropInfo OnMouseUpProp();

 protected:
  // The platform's own handling of the notifications, for overriding handlers to run first.
  virtual void CMTextChanged(TMessage& m);
  virtual void CMEnabledChanged(TMessage& m);
  virtual void CMFontChanged(TMessage& m);
  virtual void CMColorChanged(TMessage& m);
  virtual void CMVisibleChanged(TMessage& m);
  virtual void CMParentFontChanged(TMessage& m);
  virtual void CMParentColorChanged(TMessage& m);
  void DefaultHandler(TMessage& m) { (void)m; }

  TFont font_;

 private:
  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::string caption_;
  TColor color_ = clBtnFace;
  bool parentFont_ = true;
  bool parentColor_ = true;
  bool enabled_ = true;
  bool visible_ = true;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;
  // The canvas of the current paint, bound to the parent's surface with its origin at the control.
  TCanvas& Canvas() { return canvas_; }
  void PaintControl(TCanvas& canvas) override;
  virtual void Paint() {}

 private:
  TCanvas canvas_;
};

// A position or size read from a form description: the 16-bit range that window systems give a
// window's geometry (X11 among them), so that sums of positions over nested controls can never
// overflow. Throws std::out_of_range, naming the property, for a value outside -32768..32767.
int StoredCoordinate(int64_t value, const char* property);
