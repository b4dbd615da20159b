// A screen in memory: windows compose into bitmaps that tests read; tests inject mouse and key
// input, advance the clock that drives the timers, and see (and answer) each message box.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/screen/Screen.h"

class THeadlessScreen : public IScreen {
 public:
  struct TWindow {
    TWindowParams Params;
    std::string Title;
    bool Visible = false;
    TWindowActions Actions;
    TBitmap Picture;
    std::unique_ptr<TBitmap> Icon;
    int Presents = 0;  // pictures handed over
    int64_t PresentedPixels = 0;  // pixels of the areas handed over, summed
    std::vector<TRect> LastAreas;  // the areas of the last picture
    TRect Bounds;
  };

  explicit THeadlessScreen(int width = 1280, int height = 1024);
  ~THeadlessScreen() override;

  TWindowHandle CreateWindow(const TWindowParams& params) override;
  void DestroyWindow(TWindowHandle w) override;
  void ShowWindow(TWindowHandle w, bool visible) override;
  void SetTitle(TWindowHandle w, const std::string& title) override;
  void SetActions(TWindowHandle w, const TWindowActions& actions) override;
  void SetIcon(TWindowHandle w, const TBitmap& icon) override;
  void SetFocus(TWindowHandle w) override;
  void Present(TWindowHandle w, const TBitmap& picture, const std::vector<TRect>& areas) override;
  using IScreen::Present;
  TRect WindowBounds(TWindowHandle w) override;
  TPoint ScreenSize() override { return {width_, height_}; }
  bool NextEvent(TScreenEvent& event, int64_t timeoutMs) override;
  int64_t Now() override { return now_; }

  // --- for tests ---
  // Called whenever the program waits with no event queued; it may queue input or answer a box.
  // When it queues nothing, the clock moves on to the end of the wait.
  std::function<void(THeadlessScreen&)> OnIdle;
  // A wait without limit and without any queued event or timer ends the wait with an error unless
  // this is set.
  void Advance(int64_t ms) { now_ += ms; }

  const TWindow* Window(TWindowHandle w) const;
  std::vector<TWindowHandle> Windows() const;  // in creation order
  TWindowHandle FocusWindow() const { return focus_; }
  // The open message box (a visible dialog window), or 0.
  TWindowHandle Dialog() const;
  // The first visible top-level window that is not a dialog, or 0.
  TWindowHandle MainWindow() const;

  void Queue(const TScreenEvent& e) { queue_.push_back(e); }
  void MouseDown(TWindowHandle w, int x, int y, TMouseButton b = mbLeft, TShiftState s = 0);
  void MouseUp(TWindowHandle w, int x, int y, TMouseButton b = mbLeft, TShiftState s = 0);
  void Click(TWindowHandle w, int x, int y) { MouseDown(w, x, y); MouseUp(w, x, y); }
  void KeyDown(TWindowHandle w, uint16_t key, TShiftState s = 0, uint8_t ch = 0, bool repeat = false);
  void KeyUp(TWindowHandle w, uint16_t key, TShiftState s = 0);
  // A full key stroke to the focused window; the character is the one the key types.
  void Key(uint16_t key, TShiftState s = 0);
  // A key stroke to the focused window that types one character given as UTF-8 (such as "æ"), as
  // a keyboard layout with that character types it.
  void Type(const std::string& utf8);
  // The mouse wheel turned by notches (positive away from the user) over a point of a window.
  void Wheel(TWindowHandle w, int x, int y, int notches, TShiftState s = 0);
  static uint8_t CharOfKey(uint16_t key, TShiftState s);

 private:
  std::map<TWindowHandle, std::unique_ptr<TWindow>> windows_;
  std::deque<TScreenEvent> queue_;
  TWindowHandle next_ = 1;
  TWindowHandle focus_ = 0;
  int64_t now_ = 1000000;
  int width_, height_;
};
