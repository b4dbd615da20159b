// Translation of X key symbols and modifier masks into the platform's virtual keys and shift state.
#pragma once
#include <cstdint>
#include <string>

#include "platform/screen/Screen.h"

// The virtual key for a key whose unshifted symbol (column 0 of the keyboard map) is baseSym and
// whose symbol under the current modifiers is typedSym. Letters and digits give their upper-case
// ASCII codes whatever the modifiers; keypad keys follow Num Lock through typedSym. 0 when the key
// has no virtual key.
uint16_t VirtualKeyFromKeySym(unsigned long baseSym, unsigned long typedSym);

// The platform's shift state for an X modifier and button mask.
TShiftState ShiftStateFromXState(unsigned int state);

// The 8-bit character a key press types: the single byte that XLookupString produced (count
// bytes in text) when it is ASCII, with Tab, Enter and Backspace made explicit and nothing for
// Delete or while Alt is held. 0 when the key types no character.
uint8_t CharFromKeyPress(unsigned long typedSym, const char* text, int count, TShiftState shift);

// The UTF-8 bytes of a character beyond ASCII that a key press types: Latin-1 symbols (0xA0 ..
// 0xFF, such as ae for æ) and the Unicode symbols (0x01000000 + code point) that layouts use for
// everything else. Empty for ASCII, for symbols of the older national tables, and while Alt is
// held.
std::string TextFromKeyPress(unsigned long typedSym, TShiftState shift);
