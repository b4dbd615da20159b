/*
 * Translates X11 key symbols and modifier state into the platform's virtual keys, shift flags and
 * typed characters. A key press is described by two symbols: the base one the key carries
 * unshifted and the typed one it produces now. The virtual key prefers the base symbol so that
 * Shift does not change it. The typed symbol decides the character, as an ASCII byte through
 * CharFromKeyPress or as UTF-8 text through TextFromKeyPress.
 */
#include "platform/screen/x11/X11Keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace {

// Virtual keys that the platform knows by number only.
enum : uint16_t {
  kVkClear = 0x0C, kVkPause = 0x13, kVkCapital = 0x14, kVkSnapshot = 0x2C, kVkLWin = 0x5B,
  kVkRWin = 0x5C, kVkApps = 0x5D, kVkNumpad0 = 0x60, kVkMultiply = 0x6A, kVkAdd = 0x6B,
  kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F, kVkNumLock = 0x90, kVkScroll = 0x91,
  kVkOemSemicolon = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD,
  kVkOemPeriod = 0xBE, kVkOemSlash = 0xBF, kVkOemTilde = 0xC0, kVkOemOpenBracket = 0xDB,
  kVkOemBackslash = 0xDC, kVkOemCloseBracket = 0xDD, kVkOemQuote = 0xDE,
};

// Keypad keys give digits or movement depending on Num Lock, so they are read from the symbol
// the key types now.
uint16_t KeypadKey(unsigned long sym) {
  // Keypad digits map onto consecutive codes, so XK_KP_7 gives kVkNumpad0 + 7, which is 0x67.
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<uint16_t>(kVkNumpad0 + (sym - XK_KP_0));
  switch (sym) {
    case XK_KP_Enter: return VK_RETURN;
    case XK_KP_Space: return VK_SPACE;
    case XK_KP_Tab: return VK_TAB;
    case XK_KP_Home: return VK_HOME;
    case XK_KP_End: return VK_END;
    case XK_KP_Prior: return VK_PRIOR;
    case XK_KP_Next: return VK_NEXT;
    case XK_KP_Left: return VK_LEFT;
    case XK_KP_Up: return VK_UP;
    case XK_KP_Right: return VK_RIGHT;
    case XK_KP_Down: return VK_DOWN;
    case XK_KP_Insert: return VK_INSERT;
    case XK_KP_Delete: return VK_DELETE;
    // The middle keypad key without Num Lock maps to kVkClear.
    case XK_KP_Begin: return kVkClear;
    case XK_KP_Multiply: return kVkMultiply;
    case XK_KP_Add: return kVkAdd;
    case XK_KP_Subtract: return kVkSubtract;
    // The keypad's decimal and separator symbols share one virtual key.
    case XK_KP_Decimal:
    case XK_KP_Separator: return kVkDecimal;
    case XK_KP_Divide: return kVkDivide;
    case XK_KP_F1: return VK_F1;
    case XK_KP_F2: return VK_F2;
    case XK_KP_F3: return VK_F3;
    case XK_KP_F4: return VK_F4;
    // Any other keypad symbol gives 0, meaning no virtual key.
    default: return 0;
  }
}

// The keysyms from XK_KP_Space to XK_KP_9 form one block that holds the keypad symbols, including
// KP_F1 to KP_F4.
bool IsKeypad(unsigned long sym) { return sym >= XK_KP_Space && sym <= XK_KP_9; }

uint16_t KeyFromSym(unsigned long sym) {
  // Lower-case letter symbols map to the upper-case code: XK_c gives 'C'.
  if (sym >= XK_a && sym <= XK_z) return static_cast<uint16_t>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<uint16_t>(sym);
  if (sym >= XK_0 && sym <= XK_9) return static_cast<uint16_t>(sym);
  // The function keys are consecutive on both sides, so XK_F5 gives VK_F1 + 4, which is 0x74.
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<uint16_t>(VK_F1 + (sym - XK_F1));
  switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_End: return VK_END;
    case XK_Home: return VK_HOME;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_Execute: return VK_EXECUTE;
    case XK_Cancel: return VK_CANCEL;
    case XK_Clear: return kVkClear;
    case XK_Pause: return kVkPause;
    case XK_Print: return kVkSnapshot;
    case XK_Caps_Lock: return kVkCapital;
    case XK_Num_Lock: return kVkNumLock;
    case XK_Scroll_Lock: return kVkScroll;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    // Meta reports the same virtual key as Alt.
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Super_L: return kVkLWin;
    case XK_Super_R: return kVkRWin;
    case XK_Menu: return kVkApps;
    case XK_semicolon: return kVkOemSemicolon;
    // The equals key maps to the plus key code, since both share one key.
    case XK_equal: return kVkOemPlus;
    case XK_comma: return kVkOemComma;
    case XK_minus: return kVkOemMinus;
    case XK_period: return kVkOemPeriod;
    case XK_slash: return kVkOemSlash;
    case XK_grave: return kVkOemTilde;
    case XK_bracketleft: return kVkOemOpenBracket;
    case XK_backslash: return kVkOemBackslash;
    case XK_bracketright: return kVkOemCloseBracket;
    case XK_apostrophe: return kVkOemQuote;
    // Symbols not listed give 0, which lets the caller try the other symbol.
    default: return 0;
  }
}

}  // namespace

uint16_t VirtualKeyFromKeySym(unsigned long baseSym, unsigned long typedSym) {
  // If either symbol lies on the keypad, the typed one is used when it is a keypad symbol. That
  // way Num Lock decides between a digit and a movement key.
  if (IsKeypad(baseSym) || IsKeypad(typedSym)) return KeypadKey(IsKeypad(typedSym) ? typedSym : baseSym);
  // A layout whose digits need Shift (or whose unshifted key is unknown) falls back to what the
  // key types now.
  uint16_t key = KeyFromSym(baseSym);
  // Example: if the base symbol is unknown (0) but the key types '1', the key code becomes '1'.
  return key != 0 ? key : KeyFromSym(typedSym);
}

TShiftState ShiftStateFromXState(unsigned int state) {
  TShiftState s = 0;
  if (state & ShiftMask) s |= ssShift;
  if (state & ControlMask) s |= ssCtrl;
  // Mod1 is taken as Alt.
  if (state & Mod1Mask) s |= ssAlt;
  if (state & Button1Mask) s |= ssLeft;
  // X numbers the middle button 2 and the right button 3. Nothing here sets ssDouble.
  if (state & Button2Mask) s |= ssMiddle;
  if (state & Button3Mask) s |= ssRight;
  return s;
}

uint8_t CharFromKeyPress(unsigned long typedSym, const char* text, int count, TShiftState shift) {
  // Alt with a key is a command, not typing (AltGr is a different modifier and still types).
  if (shift & ssAlt) return 0;
  // These control keys give their control codes whatever text came with them.
  switch (typedSym) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return 9;
    case XK_Return:
    case XK_KP_Enter: return 13;
    case XK_BackSpace: return 8;
    case XK_Escape: return 27;
    case XK_Delete:
    // Delete types no character, so it reaches the program only as a key.
    case XK_KP_Delete: return 0;
    default: break;
  }
  // No text, or more than one byte, types no single character.
  if (count != 1) return 0;
  auto c = static_cast<unsigned char>(text[0]);
  // XLookupString answers in Latin-1; a byte above 127 would be a different character in the
  // user's UTF-8 code page, so only ASCII counts as one typed character.
  return c < 0x80 ? c : 0;
}

// Builds the UTF-8 bytes of a non-ASCII character from the typed symbol, or returns empty when
// there is none.
std::string TextFromKeyPress(unsigned long typedSym, TShiftState shift) {
  if (shift & ssAlt) return {};
  constexpr unsigned long kUnicodeSyms = 0x01000000;  // keysym = this + code point
  unsigned long cp = 0;
  // Latin-1 symbols from 0xA0 to 0xFF equal their code points. Unicode symbols carry the code
  // point above 0x01000000, and only code points beyond ASCII are taken from them.
  if (typedSym >= 0xA0 && typedSym <= 0xFF)
    cp = typedSym;
  else if (typedSym > kUnicodeSyms + 0x7F && typedSym <= kUnicodeSyms + 0x10FFFF)
    cp = typedSym - kUnicodeSyms;
  // Surrogate code points cannot be encoded as UTF-8 and give no text.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  std::string out;
  // Example: é (U+00E9) gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9. The euro sign (U+20AC)
  // takes the three-byte branch and gives E2 82 AC.
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  // Every length ends with a continuation byte holding the low six bits.
  out += static_cast<char>(0x80 | (cp & 0x3F));
  return out;
}
