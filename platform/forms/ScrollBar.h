// TVScrollBar: the vertical scroll bar that a list draws inside itself. It is no control of its
// own: the list places it, paints it through its canvas and hands it the mouse.
//
// The bar scrolls a list of Count items of which Page fit; Position is the first item shown,
// 0 .. Count - Page. Pressing an arrow scrolls one item, pressing the track above or below the
// thumb scrolls one page, and dragging the thumb follows the mouse. Held on an arrow or the track,
// the button repeats its step (the owner times the repeats, see TAutoRepeat): an arrow while the
// mouse stays on it, the track until the thumb reaches the mouse.
#pragma once
#include <cstdint>

#include "platform/graphics/Canvas.h"

class TVScrollBar {
 public:
  static constexpr int kWidth = 16;
  static constexpr int kMinThumb = 8;
  static constexpr int kWheelLines = 3;  // items a notch of the mouse wheel scrolls, as desktop lists do

  enum class TPart : uint8_t { None, UpArrow, PageUp, Thumb, PageDown, DownArrow };

  // The bar's place in the owner's coordinates.
  void SetBounds(const TRect& r) { bounds_ = r; }
  const TRect& Bounds() const { return bounds_; }

  void SetRange(int count, int page);
  int Count() const { return count_; }
  int Page() const { return page_; }
  int Position() const { return position_; }
  int MaxPosition() const;
  // Clamps pos to 0 .. MaxPosition; true when the position changed.
  bool SetPosition(int pos);

  TPart HitTest(int x, int y) const;
  // A press of the left button at (x, y): false when it is outside the bar. An arrow or the track
  // scrolls at once; the thumb starts a drag that MouseMove follows until MouseUp.
  bool MouseDown(int x, int y);
  // True when the bar's look changed: its position, or whether a held arrow shows pressed.
  bool MouseMove(int x, int y);
  void MouseUp();
  bool Tracking() const { return pressed_ != TPart::None; }
  // Whether the held part is one that repeats (an arrow or the track).
  bool Repeats() const;
  // One repeat of the held part's step, where the mouse still asks for it; true when the position
  // changed.
  bool RepeatStep();

  void Paint(TCanvas& canvas) const;

  // The bar's parts for its present size and position; Thumb is empty when the track is too short
  // for one.
  struct TLayout {
    TRect UpArrow, DownArrow, Track, Thumb;
  };
  TLayout Layout() const;

 private:
  TRect bounds_{};
  int count_ = 0;
  int page_ = 1;
  int position_ = 0;
  TPart pressed_ = TPart::None;
  bool pressedInside_ = false;  // the mouse is still over the pressed arrow
  int grabOffset_ = 0;          // from the thumb's top to the mouse, while dragging
  TPoint mouse_{};              // where the mouse is while a part is held
};
