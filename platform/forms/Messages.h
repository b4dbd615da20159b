// Numbered messages and notifications of the component platform.
#pragma once
#include <cstdint>

struct TMessage {
  uint32_t Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

enum : uint32_t {
  WM_ERASEBKGND = 0x0014,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_GETDLGCODE = 0x0087,

  CM_BASE = 0xB000,
  CM_ACTIVATE = CM_BASE + 0,
  CM_DEACTIVATE = CM_BASE + 1,
  CM_DIALOGKEY = CM_BASE + 5,
  CM_DIALOGCHAR = CM_BASE + 6,
  CM_PARENTFONTCHANGED = CM_BASE + 8,
  CM_PARENTCOLORCHANGED = CM_BASE + 9,
  CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED = CM_BASE + 12,
  CM_COLORCHANGED = CM_BASE + 13,
  CM_FONTCHANGED = CM_BASE + 14,
  CM_TEXTCHANGED = CM_BASE + 18,
  CM_ENTER = CM_BASE + 26,
  CM_EXIT = CM_BASE + 27,
  CM_WANTSPECIALKEY = CM_BASE + 30,
  CM_CHILDKEY = CM_BASE + 46,

  CN_BASE = 0xBC00,
  CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
  CN_KEYUP = CN_BASE + WM_KEYUP,
  CN_CHAR = CN_BASE + WM_CHAR,
  CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN,
};

// Answers to WM_GETDLGCODE: the keys a control wants for itself instead of the form's dialog keys.
enum : intptr_t { DLGC_WANTARROWS = 0x01, DLGC_WANTTAB = 0x02, DLGC_WANTALLKEYS = 0x04, DLGC_WANTCHARS = 0x80 };

// Key messages carry the virtual key in WParam and the key data in LParam: bit 29 is set while Alt
// is held, bit 30 when the key was already down (auto-repeat); Shift and Ctrl go in bits 0 and 1
// of the high byte, as our screen reports them.
constexpr intptr_t kKeyDataAlt = intptr_t{1} << 29;
constexpr intptr_t kKeyDataRepeat = intptr_t{1} << 30;
constexpr intptr_t kKeyDataShift = intptr_t{1} << 24;
constexpr intptr_t kKeyDataCtrl = intptr_t{1} << 25;
