/*
 * Keeps the list's count, page and first shown item, and derives every part's rectangle from them
 * on each call to Layout. HitTest, the mouse methods and Paint all share that layout. A press
 * records the part in pressed_ and the mouse in mouse_, MouseMove updates them, RepeatStep reuses
 * them for each repeat, and MouseUp clears the press.
 */
#include "platform/forms/ScrollBar.h"

#include <algorithm>

#include "platform/forms/ControlParts.h"

void TVScrollBar::SetRange(int count, int page) {
  count_ = std::max(0, count);
  page_ = std::max(1, page);
  // Re-clamps the old position to the new range, so shrinking the list cannot leave it past
  // MaxPosition.
  SetPosition(position_);
}

int TVScrollBar::MaxPosition() const { return std::max(0, count_ - page_); }

bool TVScrollBar::SetPosition(int pos) {
  pos = std::clamp(pos, 0, MaxPosition());
  if (pos == position_) return false;
  position_ = pos;
  return true;
}

TVScrollBar::TLayout TVScrollBar::Layout() const {
  TLayout l;
  const TRect& b = bounds_;
  // Arrows are square, and share the bar's height when it is shorter than two of them.
  int arrow = std::min(b.Width(), b.Height() / 2);
  l.UpArrow = {b.Left, b.Top, b.Right, b.Top + arrow};
  l.DownArrow = {b.Left, b.Bottom - arrow, b.Right, b.Bottom};
  l.Track = {b.Left, b.Top + arrow, b.Right, b.Bottom - arrow};
  int track = l.Track.Height();
  if (count_ > 0 && track >= kMinThumb) {
    // The thumb shows the page's share of the track and is at least kMinThumb. Track 100, page 10
    // and count 40 give 25 pixels; page 50 with count 40 gives 100 * 40 / 40, the whole track.
    int thumb = std::max(kMinThumb, static_cast<int>(static_cast<int64_t>(track) * std::min(page_, count_) / count_));
    thumb = std::min(thumb, track);
    int range = MaxPosition();
    // Position 15 of range 30 with 75 free pixels puts the thumb 37 pixels down; 64-bit products
    // keep long lists from overflowing.
    int offset = range == 0 ? 0 : static_cast<int>(static_cast<int64_t>(track - thumb) * position_ / range);
    l.Thumb = {b.Left, l.Track.Top + offset, b.Right, l.Track.Top + offset + thumb};
  }
  return l;
}

TVScrollBar::TPart TVScrollBar::HitTest(int x, int y) const {
  if (!bounds_.Contains(x, y)) return TPart::None;
  TLayout l = Layout();
  if (l.UpArrow.Contains(x, y)) return TPart::UpArrow;
  if (l.DownArrow.Contains(x, y)) return TPart::DownArrow;
  // With no thumb the track answers None, so presses there do nothing.
  if (!l.Thumb.IsEmpty()) {
    if (y < l.Thumb.Top) return TPart::PageUp;
    if (y >= l.Thumb.Bottom) return TPart::PageDown;
    return TPart::Thumb;
  }
  return TPart::None;
}

bool TVScrollBar::MouseDown(int x, int y) {
  if (!bounds_.Contains(x, y)) return false;
  pressed_ = HitTest(x, y);
  pressedInside_ = true;
  mouse_ = {x, y};
  switch (pressed_) {
    case TPart::UpArrow: SetPosition(position_ - 1); break;
    case TPart::DownArrow: SetPosition(position_ + 1); break;
    case TPart::PageUp: SetPosition(position_ - page_); break;
    case TPart::PageDown: SetPosition(position_ + page_); break;
    // grabOffset_ keeps the point of the thumb that was grabbed under the mouse while dragging.
    case TPart::Thumb: grabOffset_ = y - Layout().Thumb.Top; break;
    case TPart::None: break;
  }
  return true;
}

bool TVScrollBar::MouseMove(int x, int y) {
  mouse_ = {x, y};
  if (pressed_ == TPart::UpArrow || pressed_ == TPart::DownArrow) {
    // A held arrow only redraws when the mouse crosses its edge; the step itself comes from
    // RepeatStep.
    bool inside = HitTest(x, y) == pressed_;
    bool changed = inside != pressedInside_;
    pressedInside_ = inside;
    return changed;
  }
  if (pressed_ != TPart::Thumb) return false;
  TLayout l = Layout();
  int free = l.Track.Height() - l.Thumb.Height();
  // A thumb that fills the track, as when everything fits, cannot be dragged.
  if (free <= 0) return false;
  int top = y - grabOffset_ - l.Track.Top;
  // The position whose thumb lies nearest to where the mouse holds it.
  int64_t range = MaxPosition();
  // Rounds to the nearest position: with 80 free pixels and range 10, top 36 gives (720 + 80) /
  // 160 = 5 and top 35 gives 780 / 160 = 4.
  int pos = static_cast<int>((static_cast<int64_t>(std::clamp(top, 0, free)) * range * 2 + free) / (2 * free));
  return SetPosition(pos);
}

bool TVScrollBar::Repeats() const {
  return pressed_ == TPart::UpArrow || pressed_ == TPart::DownArrow || pressed_ == TPart::PageUp ||
         pressed_ == TPart::PageDown;
}

bool TVScrollBar::RepeatStep() {
  // The track repeats while the mouse lies on its part of it: the thumb stops under the mouse.
  if (!Repeats() || HitTest(mouse_.X, mouse_.Y) != pressed_) return false;
  switch (pressed_) {
    case TPart::UpArrow: return SetPosition(position_ - 1);
    case TPart::DownArrow: return SetPosition(position_ + 1);
    case TPart::PageUp: return SetPosition(position_ - page_);
    case TPart::PageDown: return SetPosition(position_ + page_);
    default: return false;
  }
}

void TVScrollBar::MouseUp() {
  pressed_ = TPart::None;
  pressedInside_ = false;
}

void TVScrollBar::Paint(TCanvas& c) const {
  if (bounds_.IsEmpty()) return;
  TLayout l = Layout();
  // The track: a fine checker of button highlight and face.
  for (int y = l.Track.Top; y < l.Track.Bottom; ++y)
    for (int x = l.Track.Left; x < l.Track.Right; ++x)
      c.SetPixel(x, y, ((x + y) & 1) ? clBtnFace : clBtnHighlight);
  auto button = [&c](const TRect& r, bool pressed) {
    if (r.IsEmpty()) return TRect{};
    TRect inner = DrawEdge(c, r, pressed ? TEdge::Pressed : TEdge::Raised);
    c.Brush.SetColor(clBtnFace);
    c.FillRect(inner);
    return inner;
  };
  bool upHeld = pressed_ == TPart::UpArrow && pressedInside_;
  bool downHeld = pressed_ == TPart::DownArrow && pressedInside_;
  button(l.UpArrow, upHeld);
  button(l.DownArrow, downHeld);
  // With nothing to scroll the arrows are drawn greyed.
  TColor glyph = MaxPosition() > 0 ? clBtnText : clGrayText;
  DrawArrowGlyph(c, l.UpArrow, TArrow::Up, glyph, upHeld);
  DrawArrowGlyph(c, l.DownArrow, TArrow::Down, glyph, downHeld);
  // When nothing scrolls, the thumb, which would fill the whole track, is left out.
  if (MaxPosition() > 0) button(l.Thumb, false);
}
