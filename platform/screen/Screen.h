// Where windows appear. The component platform composes every top-level window's client area in
// memory and hands the screen finished pictures; the screen hands back input as platform events.
// Implementations: x11 (a real window) and headless (tests, renders to memory).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Types.h"

class TBitmap;

using TWindowHandle = uint32_t;  // 0 names no window

// Virtual key codes of the platform.
enum : uint16_t {
  VK_CANCEL = 0x03, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
  VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
  VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_EXECUTE = 0x2B,
  VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9,
  VK_F10, VK_F11, VK_F12 = 0x7B
};
// Letters and digits use their upper-case ASCII codes ('A' = 0x41, '0' = 0x30), as the platform does.

// Modifier and button state, as the platform's TShiftState.
enum TShiftFlag : uint16_t {
  ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = uint16_t;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

enum class TScreenEventKind : uint8_t {
  MouseDown,     // Button, X, Y, Shift, Time
  MouseUp,       // Button, X, Y, Shift
  MouseMove,     // X, Y, Shift
  MouseWheel,    // X, Y, Shift, WheelDelta: notches turned, positive away from the user (up)
  KeyDown,       // Key, Shift, Repeat, Char (the character the key types, 0 when none)
  KeyUp,         // Key, Shift
  FocusIn,       // the window received the keyboard focus
  FocusOut,      // the window lost it
  Expose,        // Area needs to be shown again (the screen may answer it itself from the last picture)
  Resize,        // Width, Height: the new client size
  CloseRequest,  // the window manager asks the window to close
};

struct TScreenEvent {
  TScreenEventKind Kind = TScreenEventKind::Expose;
  TWindowHandle Window = 0;
  int X = 0, Y = 0;               // client coordinates
  TMouseButton Button = mbLeft;
  TShiftState Shift = 0;
  uint16_t Key = 0;
  uint8_t Char = 0;               // 8-bit character typed by a KeyDown (Enter 13, Escape 27, Tab 9, ...)
  // A character beyond ASCII typed by a KeyDown, as its bytes in the user's code page (UTF-8);
  // Char is 0 then. The form hands the bytes on one character message each, lead byte first.
  std::string Text;
  int WheelDelta = 0;
  bool Repeat = false;            // a KeyDown produced by auto-repeat
  int64_t Time = 0;               // milliseconds on the screen's clock
  int Width = 0, Height = 0;
  TRect Area;
};

// What a top-level window offers in its frame and window menu.
struct TWindowActions {
  bool Move = true;
  bool Resize = true;
  bool Minimize = true;
  bool Maximize = true;
  bool Close = true;
};

struct TWindowParams {
  std::string Title;           // 8-bit text in the user's code page (UTF-8)
  int ClientWidth = 0;
  int ClientHeight = 0;
  int Left = 0, Top = 0;       // used when Placement is Position
  enum class Placement : uint8_t { Position, CenterScreen, CenterOwner } Place = Placement::Position;
  TWindowHandle Owner = 0;     // a dialog is transient for its owner
  bool Sizeable = true;
  bool Dialog = false;         // a message box
  std::string Text;            // the message text of a dialog, for readers of the screen
};

class IScreen {
 public:
  virtual ~IScreen() = default;

  virtual TWindowHandle CreateWindow(const TWindowParams& params) = 0;
  virtual void DestroyWindow(TWindowHandle w) = 0;
  virtual void ShowWindow(TWindowHandle w, bool visible) = 0;
  virtual void SetTitle(TWindowHandle w, const std::string& title) = 0;
  virtual void SetActions(TWindowHandle w, const TWindowActions& actions) = 0;
  virtual void SetIcon(TWindowHandle w, const TBitmap& icon) = 0;
  // Gives the keyboard focus to the window (the program does this itself, with or without a
  // window manager).
  virtual void SetFocus(TWindowHandle w) = 0;
  // Shows the window's composed client area; only the areas (disjoint rectangles) changed since
  // the last picture, and only they travel to the display.
  virtual void Present(TWindowHandle w, const TBitmap& picture, const std::vector<TRect>& areas) = 0;
  void Present(TWindowHandle w, const TBitmap& picture, const TRect& area) {
    Present(w, picture, std::vector<TRect>{area});
  }
  virtual TRect WindowBounds(TWindowHandle w) = 0;  // outer position and client size on the screen
  virtual TPoint ScreenSize() = 0;

  // Waits at most timeoutMs (negative: no limit) for the next event; false when none came.
  virtual bool NextEvent(TScreenEvent& event, int64_t timeoutMs) = 0;
  // Milliseconds on a monotonic clock; timers run on it.
  virtual int64_t Now() = 0;
  virtual int DoubleClickTime() { return 500; }
  virtual int DoubleClickDistance() { return 4; }
};
