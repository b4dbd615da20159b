#include "platform/screen/x11/X11Keys.h"

#include <gtest/gtest.h>
// After gtest, which has names of its own that X.h defines as macros (None).
#include <X11/X.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>

#include "platform/screen/x11/X11Screen.h"

namespace {

TEST(X11Keys, KeySymsBecomeThePlatformsVirtualKeys) {
  struct Case {
    unsigned long base, typed;
    uint16_t key;
  } cases[] = {
    {XK_a, XK_a, 'A'},                 {XK_a, XK_A, 'A'},              {XK_z, XK_Z, 'Z'},
    {XK_1, XK_exclam, '1'},            {XK_0, XK_0, '0'},              {XK_Return, XK_Return, VK_RETURN},
    {XK_Escape, XK_Escape, VK_ESCAPE}, {XK_Tab, XK_ISO_Left_Tab, VK_TAB},
    {XK_BackSpace, XK_BackSpace, VK_BACK}, {XK_space, XK_space, VK_SPACE},
    {XK_F1, XK_F1, VK_F1},             {XK_F4, XK_F4, VK_F4},          {XK_F12, XK_F12, VK_F12},
    {XK_Prior, XK_Prior, VK_PRIOR},    {XK_Next, XK_Next, VK_NEXT},    {XK_Home, XK_Home, VK_HOME},
    {XK_End, XK_End, VK_END},          {XK_Left, XK_Left, VK_LEFT},    {XK_Down, XK_Down, VK_DOWN},
    {XK_Delete, XK_Delete, VK_DELETE}, {XK_Insert, XK_Insert, VK_INSERT},
    {XK_Shift_R, XK_Shift_R, VK_SHIFT}, {XK_Control_L, XK_Control_L, VK_CONTROL},
    {XK_Alt_L, XK_Meta_L, VK_MENU},
    // The keypad follows Num Lock: the symbol typed now decides.
    {XK_KP_End, XK_KP_1, 0x61},        {XK_KP_End, XK_KP_End, VK_END}, {XK_KP_Enter, XK_KP_Enter, VK_RETURN},
    // A layout whose digit row needs Shift for digits still gives the digit key.
    {XK_ampersand, XK_1, '1'},
    {XK_eacute, XK_eacute, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeySym(c.base, c.typed), c.key) << std::hex << c.base;
}

TEST(X11Keys, ModifierAndButtonMasksBecomeShiftState) {
  EXPECT_EQ(ShiftStateFromXState(0), 0);
  EXPECT_EQ(ShiftStateFromXState(ShiftMask | ControlMask | Mod1Mask), ssShift | ssCtrl | ssAlt);
  EXPECT_EQ(ShiftStateFromXState(Button1Mask | Button2Mask | Button3Mask), ssLeft | ssMiddle | ssRight);
  // Num Lock, Caps Lock and AltGr are no part of the platform's state.
  EXPECT_EQ(ShiftStateFromXState(Mod2Mask | LockMask | Mod5Mask), 0);
}

TEST(X11Keys, TypedCharacterIsTheSingleAsciiByteOrAControlCode) {
  struct Case {
    unsigned long typed;
    const char* text;
    TShiftState shift;
    uint8_t ch;
  } cases[] = {
    {XK_a, "a", 0, 'a'},               {XK_A, "A", ssShift, 'A'},      {XK_a, "\x01", ssCtrl, 1},
    {XK_Return, "\r", 0, 13},          {XK_KP_Enter, "\r", 0, 13},     {XK_Escape, "\x1b", 0, 27},
    {XK_ISO_Left_Tab, "", ssShift, 9}, {XK_BackSpace, "\b", 0, 8},     {XK_space, " ", 0, ' '},
    {XK_Delete, "\x7f", 0, 0},         {XK_F1, "", 0, 0},
    {XK_x, "x", ssAlt, 0},             {XK_Escape, "\x1b", ssAlt, 0},
    // Latin-1 from XLookupString is not a character of the UTF-8 code page.
    {XK_eacute, "\xE9", 0, 0},
  };
  for (const auto& c : cases) {
    int count = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(CharFromKeyPress(c.typed, c.text, count, c.shift), c.ch) << std::hex << c.typed;
  }
}

// A character beyond ASCII comes as its UTF-8 bytes: Latin-1 symbols and Unicode symbols alike;
// ASCII, the older national tables, surrogates and Alt give none.
TEST(X11Keys, TypedTextBeyondAsciiIsUtf8) {
  struct Case {
    unsigned long typed;
    TShiftState shift;
    const char* text;
  } cases[] = {
    {XK_ae, 0, "\xC3\xA6"},          {XK_AE, ssShift, "\xC3\x86"},   {XK_oslash, 0, "\xC3\xB8"},
    {XK_aring, 0, "\xC3\xA5"},       {XK_nobreakspace, 0, "\xC2\xA0"},
    {0x1004E2D, 0, "\xE4\xB8\xAD"},  {0x101F600, 0, "\xF0\x9F\x98\x80"}, {0x10020AC, 0, "\xE2\x82\xAC"},
    {XK_a, 0, ""},                   {XK_Return, 0, ""},             {0x6C1, 0, ""},  // Cyrillic table
    {0x100D800, 0, ""},              {0x1110000, 0, ""},             {XK_ae, ssAlt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFromKeyPress(c.typed, c.shift), c.text) << std::hex << c.typed;
}

TEST(X11Screen, WithoutADisplayCreationFailsWithTheReason) {
  const char* saved = std::getenv("DISPLAY");
  std::string keep = saved ? saved : "";

  unsetenv("DISPLAY");
  std::string error;
  EXPECT_EQ(CreateX11Screen(error), nullptr);
  EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;

  // A display number with no server behind it.
  setenv("DISPLAY", ":4093", 1);
  error.clear();
  EXPECT_EQ(CreateX11Screen(error), nullptr);
  EXPECT_NE(error.find(":4093"), std::string::npos) << error;

  if (saved) setenv("DISPLAY", keep.c_str(), 1); else unsetenv("DISPLAY");
}

}  // namespace
