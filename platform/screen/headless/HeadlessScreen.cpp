/*
 * Keeps every window as a record in a map keyed by handle, with a bitmap that Present copies
 * changed areas into, and feeds the program input from a queue that test helpers fill. Handles are
 * handed out from 1 upward and never reused, so map order is creation order, which Windows, Dialog
 * and MainWindow rely on. The clock stands still until NextEvent waits with nothing queued. Each
 * injected event is stamped with the clock's time at the moment it was queued.
 */
#include "platform/screen/headless/HeadlessScreen.h"

#include <algorithm>
#include <stdexcept>

THeadlessScreen::THeadlessScreen(int width, int height) : width_(width), height_(height) {}
THeadlessScreen::~THeadlessScreen() = default;

TWindowHandle THeadlessScreen::CreateWindow(const TWindowParams& params) {
  auto w = std::make_unique<TWindow>();
  w->Params = params;
  w->Title = params.Title;
  int left = params.Left, top = params.Top;
  // Example: on the default 1280-wide screen a 400-wide client lands at left 440.
  if (params.Place == TWindowParams::Placement::CenterScreen) {
    left = (width_ - params.ClientWidth) / 2;
    top = (height_ - params.ClientHeight) / 2;
  } else if (params.Place == TWindowParams::Placement::CenterOwner && windows_.count(params.Owner)) {
    const TRect& o = windows_[params.Owner]->Bounds;
    left = o.Left + (o.Width() - params.ClientWidth) / 2;
    top = o.Top + (o.Height() - params.ClientHeight) / 2;
  }
  // Bounds hold the client size at the outer position.
  w->Bounds = {left, top, left + params.ClientWidth, top + params.ClientHeight};
  w->Picture.SetSize(params.ClientWidth, params.ClientHeight);
  TWindowHandle h = next_++;
  windows_[h] = std::move(w);
  return h;
}

void THeadlessScreen::DestroyWindow(TWindowHandle w) {
  windows_.erase(w);
  // Dropping the focus to 0 makes Key and Type address no window until SetFocus is called again.
  if (focus_ == w) focus_ = 0;
  // Input queued for a window that is gone goes nowhere.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [w](const TScreenEvent& e) { return e.Window == w; }),
               queue_.end());
}

void THeadlessScreen::ShowWindow(TWindowHandle w, bool visible) {
  if (auto it = windows_.find(w); it != windows_.end()) it->second->Visible = visible;
}

void THeadlessScreen::SetTitle(TWindowHandle w, const std::string& title) {
  if (auto it = windows_.find(w); it != windows_.end()) it->second->Title = title;
}

void THeadlessScreen::SetActions(TWindowHandle w, const TWindowActions& actions) {
  if (auto it = windows_.find(w); it != windows_.end()) it->second->Actions = actions;
}

void THeadlessScreen::SetIcon(TWindowHandle w, const TBitmap& icon) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  // The window keeps a pixel copy, so the caller's bitmap may change or go away afterwards.
  auto copy = std::make_unique<TBitmap>();
  copy->SetSize(icon.Width(), icon.Height());
  std::copy(icon.Data(), icon.Data() + static_cast<size_t>(icon.Width()) * icon.Height(), copy->Data());
  it->second->Icon = std::move(copy);
}

void THeadlessScreen::SetFocus(TWindowHandle w) {
  if (windows_.count(w)) focus_ = w;
}

void THeadlessScreen::Present(TWindowHandle w, const TBitmap& picture, const std::vector<TRect>& areas) {
  auto it = windows_.find(w);
  if (it == windows_.end()) return;
  TBitmap& dst = it->second->Picture;
  // The stored picture follows the size of each presented picture, so a window resized by the
  // program shows the new size on the next Present.
  if (dst.Width() != picture.Width() || dst.Height() != picture.Height()) {
    dst.SetSize(picture.Width(), picture.Height());
  }
  // LastAreas describes only the most recent call; a call with no areas, or only areas outside the
  // picture, leaves it empty but still counts as a present.
  it->second->LastAreas.clear();
  for (const TRect& area : areas) {
    // Areas are clipped to the picture, and PresentedPixels counts only the clipped part.
    TRect r = IntersectRect(area, {0, 0, picture.Width(), picture.Height()});
    if (r.IsEmpty()) continue;
    for (int y = r.Top; y < r.Bottom; ++y)
      std::copy(picture.Scanline(y) + r.Left, picture.Scanline(y) + r.Right, dst.Scanline(y) + r.Left);
    it->second->PresentedPixels += static_cast<int64_t>(r.Width()) * r.Height();
    it->second->LastAreas.push_back(r);
  }
  it->second->Presents++;
}

TRect THeadlessScreen::WindowBounds(TWindowHandle w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? TRect{} : it->second->Bounds;
}

bool THeadlessScreen::NextEvent(TScreenEvent& event, int64_t timeoutMs) {
  // OnIdle gets one chance per wait to queue input before the wait is judged empty.
  if (queue_.empty() && OnIdle) OnIdle(*this);
  if (!queue_.empty()) {
    event = queue_.front();
    queue_.pop_front();
    return true;
  }
  // With no timer limit and nothing queued, the program would wait forever, so the test fails
  // loudly instead of hanging.
  if (timeoutMs < 0) throw std::runtime_error("headless screen: the program waits for input that no test gives");
  // A wait that finds no event passes its whole timeout on the clock, which is what makes timers
  // fire in tests; a timeout of 0 leaves the clock where it is.
  now_ += timeoutMs;
  return false;
}

const THeadlessScreen::TWindow* THeadlessScreen::Window(TWindowHandle w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : it->second.get();
}

std::vector<TWindowHandle> THeadlessScreen::Windows() const {
  std::vector<TWindowHandle> list;
  for (const auto& [h, w] : windows_) list.push_back(h);
  return list;
}

TWindowHandle THeadlessScreen::Dialog() const {
  // Walking from the highest handle finds the most recently created visible dialog, which is the
  // box on top.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (it->second->Params.Dialog && it->second->Visible) return it->first;
  return 0;
}

TWindowHandle THeadlessScreen::MainWindow() const {
  // The lowest handle wins, so the earliest created visible non-dialog window counts as the main
  // one.
  for (const auto& [h, w] : windows_)
    if (!w->Params.Dialog && w->Visible) return h;
  return 0;
}

namespace {
TScreenEvent InputEvent(TScreenEventKind kind, TWindowHandle w, TShiftState shift, int64_t time) {
  TScreenEvent e;
  e.Kind = kind;
  e.Window = w;
  e.Shift = shift;
  e.Time = time;
  return e;
}
}  // namespace

void THeadlessScreen::MouseDown(TWindowHandle w, int x, int y, TMouseButton b, TShiftState s) {
  TScreenEvent e = InputEvent(TScreenEventKind::MouseDown, w, s, now_);
  e.X = x;
  e.Y = y;
  e.Button = b;
  queue_.push_back(e);
}

void THeadlessScreen::MouseUp(TWindowHandle w, int x, int y, TMouseButton b, TShiftState s) {
  TScreenEvent e = InputEvent(TScreenEventKind::MouseUp, w, s, now_);
  e.X = x;
  e.Y = y;
  e.Button = b;
  queue_.push_back(e);
}

void THeadlessScreen::KeyDown(TWindowHandle w, uint16_t key, TShiftState s, uint8_t ch, bool repeat) {
  TScreenEvent e = InputEvent(TScreenEventKind::KeyDown, w, s, now_);
  e.Key = key;
  e.Char = ch;
  e.Repeat = repeat;
  queue_.push_back(e);
}

void THeadlessScreen::KeyUp(TWindowHandle w, uint16_t key, TShiftState s) {
  TScreenEvent e = InputEvent(TScreenEventKind::KeyUp, w, s, now_);
  e.Key = key;
  queue_.push_back(e);
}

uint8_t THeadlessScreen::CharOfKey(uint16_t key, TShiftState s) {
  // Ctrl or Alt with a key types nothing, matching the rule the X11 side applies to Alt.
  if (s & (ssCtrl | ssAlt)) return 0;
  switch (key) {
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_TAB: return 9;
    case VK_BACK: return 8;
    case VK_SPACE: return ' ';
    default: break;
  }
  // Without Shift a letter is lower case: 'A' (0x41) plus 32 gives 'a' (0x61). Digits ignore
  // Shift, and any other key types 0.
  if (key >= 'A' && key <= 'Z') return static_cast<uint8_t>((s & ssShift) ? key : key + 32);
  if (key >= '0' && key <= '9') return static_cast<uint8_t>(key);
  return 0;
}

void THeadlessScreen::Key(uint16_t key, TShiftState s) {
  // Both events go to whatever window holds the focus, and to handle 0 when none does.
  KeyDown(focus_, key, s, CharOfKey(key, s));
  KeyUp(focus_, key, s);
}

void THeadlessScreen::Type(const std::string& utf8) {
  // The key of a character beyond ASCII has no virtual key of its own on most layouts.
  TScreenEvent e = InputEvent(TScreenEventKind::KeyDown, focus_, 0, now_);
  // A single ASCII byte travels as Char, just as Key would send it; anything longer, or a lone
  // byte of 0x80 or above, travels as Text.
  if (utf8.size() == 1 && static_cast<unsigned char>(utf8[0]) < 0x80)
    e.Char = static_cast<uint8_t>(utf8[0]);
  else
    e.Text = utf8;
  queue_.push_back(e);
}

void THeadlessScreen::Wheel(TWindowHandle w, int x, int y, int notches, TShiftState s) {
  TScreenEvent e = InputEvent(TScreenEventKind::MouseWheel, w, s, now_);
  e.X = x;
  e.Y = y;
  e.WheelDelta = notches;
  queue_.push_back(e);
}
