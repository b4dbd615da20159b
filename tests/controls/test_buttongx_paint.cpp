/*
 * Checks how the gradient button paints its up, down, disabled and focused states.
 * StatesAgainstTheirComposition builds each expected picture with Compose from a TComposition that
 * holds the defaults, edits it for each case, and requires zero differing pixels against the
 * button's area. The other tests read single pixels or count colours instead: gradient rows and
 * bevel edges before and after a press, the caption's highlight and disabled colours, and the
 * dotted focus rectangle at several sizes. Every case builds a fresh TButtonScene, so no state
 * carries from one case to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GXHarness.h"
#include "controls/ButtonGX.h"

namespace {

// A form with the button under test and, ahead of it in tab order, another button that takes the
// focus when the form is shown.
struct TButtonScene {
  // The other button has tab order 0, so it takes the focus when the form is shown. A case that
  // wants the button under test focused must press it or call SetFocus.
  TButtonScene() {
    other = new TButtonGX(h.form);
    other->SetParent(h.form);
    other->SetBounds(120, 70, 77, 29);
    other->SetTabOrder(0);
    button = new TButtonGX(h.form);
    button->SetParent(h.form);
    button->SetBounds(20, 30, 77, 29);
    button->SetTabOrder(1);
    button->SetCaption("Update");
  }
  void Press() {
    // Only a mouse-down is sent, 10 pixels into the button in form coordinates, so the button
    // stays down. ProcessMessages lets the press be handled and repainted before any pixel is
    // read.
    h.screen.MouseDown(h.Window(), button->Left() + 10, button->Top() + 10);
    h.app.ProcessMessages();
  }
  // Returns the button's rectangle cut from the form picture, row by row. With the default width
  // of 77, pixel (x, y) sits at index y * 77 + x.
  std::vector<uint32_t> Picture() const { return h.Area(button->FormRect()); }
  uint32_t Pixel(int x, int y) const { return h.Picture().Pixel(button->Left() + x, button->Top() + y); }

  TGXHarness h;
  TButtonGX* other;
  TButtonGX* button;
};

struct TPaintCase {
  const char* name;
  std::function<void(TButtonScene&)> before;  // before the form is shown
  std::function<void(TButtonScene&)> after;   // once it is shown
  std::function<void(TComposition&)> expect;  // changes to the up picture of the defaults
};

// Turns the default up composition into its pressed form: the bevel's top and bottom colours trade
// places and the content shifts by Offset 1. The gradient's start and end colours exchange only
// when swap is set.
void Down(TComposition& k, bool swap) {
  if (swap) std::swap(k.Start, k.End);
  std::swap(k.BevelTop, k.BevelBottom);
  k.Offset = 1;
}

}  // namespace

TEST(ButtonGXPaint, StatesAgainstTheirComposition) {
  auto none = [](TButtonScene&) {};
  auto press = [](TButtonScene& s) { s.Press(); };
  // A press also gives the button the focus, as the focus-rectangle case shows, so the down cases
  // compared against a plain Down turn EnableFocus off.
  auto noFocusRect = [](TButtonScene& s) { s.button->SetEnableFocus(false); };
  auto focus = [](TButtonScene& s) {
    s.button->SetFocus();
    s.h.app.ProcessMessages();
  };
  const TPaintCase cases[] = {
      {"up", none, none, [](TComposition&) {}},
      {"down, SwapColors", noFocusRect, press, [](TComposition& k) { Down(k, true); }},
      {"down, no SwapColors",
       [](TButtonScene& s) {
         s.button->SetEnableFocus(false);
         s.button->SetSwapColors(false);
       },
       press, [](TComposition& k) { Down(k, false); }},
      {"down with its focus rectangle", [](TButtonScene& s) { s.button->SetFocusColor(clRed); }, press,
       [](TComposition& k) {
         Down(k, true);
         k.FocusRect = true;
         k.FocusColor = clRed;
       }},
      {"gsNone up", [](TButtonScene& s) { s.button->SetGradientStyle(gsNone); }, none,
       [](TComposition& k) { k.Style = gsNone; }},
      {"gsNone down",
       [](TButtonScene& s) {
         s.button->SetGradientStyle(gsNone);
         s.button->SetEnableFocus(false);
       },
       press,
       [](TComposition& k) {
         k.Style = gsNone;
         Down(k, true);
       }},
      {"disabled", [](TButtonScene& s) { s.button->SetEnabled(false); }, none,
       [](TComposition& k) {
         // Disabling draws the caption flat, so the expected text style drops to tsNormal even
         // when the button's TextStyle is tsInset, as the next case shows.
         k.TextStyle = tsNormal;
         k.Caption.Enabled = false;
         k.Caption.DisableColor = clSilver;
       }},
      {"disabled inset", [](TButtonScene& s) {
         s.button->SetTextStyle(tsInset);
         s.button->SetDisableColor(clYellow);
         s.button->SetEnabled(false);
       },
       none,
       [](TComposition& k) {
         k.TextStyle = tsNormal;
         k.Caption.Enabled = false;
         k.Caption.DisableColor = clYellow;
       }},
      {"focused", [](TButtonScene& s) { s.button->SetFocusColor(clLime); }, focus,
       [](TComposition& k) {
         k.FocusRect = true;
         k.FocusColor = clLime;
       }},
      {"focused, bevel 3",
       [](TButtonScene& s) {
         s.button->SetBevelWidth(3);
         s.button->SetFocusColor(clLime);
       },
       focus,
       [](TComposition& k) {
         k.Bevel = 3;
         k.FocusRect = true;
         k.FocusColor = clLime;
       }},
      {"focused, EnableFocus off", noFocusRect, focus, [](TComposition&) {}},
  };
  // The order matters: before runs on the hidden form, Show paints it, and after acts on the shown
  // form. The reference starts from the caption and the silver disable colour, then expect applies
  // the case's changes.
  for (const TPaintCase& c : cases) {
    TButtonScene s;
    c.before(s);
    s.h.Show();
    c.after(s);
    TComposition k;
    k.Caption.Caption = "Update";
    k.Caption.DisableColor = clSilver;
    c.expect(k);
    EXPECT_EQ(Differences(s.Picture(), Compose(77, 29, WindowFont(), k)), 0) << c.name;
  }
}

// The same states seen on their own pixels, without a composed reference.
TEST(ButtonGXPaint, PressShowsInGradientBevelAndCaption) {
  const uint32_t silver = 0xC0C0C0, black = 0, white = 0xFFFFFF;
  struct Case {
    const char* name;
    bool swap;
    TGradientStyle style;
    uint32_t topUp, bottomUp, topDown, bottomDown;  // interior pixels (3, 2) and (3, 26)
  } cases[] = {
      // 20 bands over 29 rows: rows 1-2 are band 1 of 19 steps, row 26 band 18.
      {"SwapColors", true, gsVertical, 0xB6B6B6, 0x0A0A0A, 0x0A0A0A, 0xB6B6B6},
      {"no SwapColors", false, gsVertical, 0xB6B6B6, 0x0A0A0A, 0xB6B6B6, 0x0A0A0A},
      {"gsNone", true, gsNone, silver, silver, silver, silver},
  };
  for (const Case& c : cases) {
    TButtonScene s;
    s.button->SetSwapColors(c.swap);
    s.button->SetGradientStyle(c.style);
    s.button->SetEnableFocus(false);
    s.h.Show();
    const auto up = s.Picture();
    // Up, the top interior row holds an early gradient band and the bottom row a late one; row 0
    // is the white bevel highlight and row 28 the black shadow.
    EXPECT_EQ(s.Pixel(3, 2), c.topUp) << c.name;
    EXPECT_EQ(s.Pixel(3, 26), c.bottomUp) << c.name;
    EXPECT_EQ(s.Pixel(5, 0), white) << c.name;
    EXPECT_EQ(s.Pixel(5, 28), black) << c.name;
    s.Press();
    EXPECT_EQ(s.Pixel(3, 2), c.topDown) << c.name;
    EXPECT_EQ(s.Pixel(3, 26), c.bottomDown) << c.name;
    EXPECT_EQ(s.Pixel(5, 0), black) << c.name << ": the bevel swaps";
    EXPECT_EQ(s.Pixel(5, 28), white) << c.name;
    // The caption's white face moves one pixel right and down.
    const auto down = s.Picture();
    // Each white pixel inside the bevel in the up picture must be white at (x + 1, y + 1) once the
    // button is down. Requiring at least 20 such pixels ensures the caption was actually found.
    // The shifted index stays in range because y + 1 is at most 26 and x + 1 at most 74.
    int faces = 0;
    for (int y = 2; y < 26; ++y)
      for (int x = 2; x < 74; ++x)
        if (up[static_cast<size_t>(y) * 77 + x] == white) {
          ++faces;
          EXPECT_EQ(down[static_cast<size_t>(y + 1) * 77 + x + 1], white) << c.name << " " << x << "," << y;
        }
    EXPECT_GT(faces, 20) << c.name;
  }
}

TEST(ButtonGXPaint, DisabledCaptionIsFlatInDisableColor) {
  for (bool enabled : {true, false}) {
    TButtonScene s;
    // Both scenes set a lime text highlight and a red disable colour, so finding either colour
    // shows which layer was drawn.
    s.button->SetTxtHiliteClr(clLime);
    s.button->SetDisableColor(clRed);
    s.button->SetEnabled(enabled);
    s.h.Show();
    int lime = 0, red = 0;
    for (uint32_t px : s.Picture()) {
      lime += px == ColorToPixel(clLime);
      red += px == ColorToPixel(clRed);
    }
    EXPECT_EQ(lime > 0, enabled) << "the highlight layer shows only while enabled";
    EXPECT_EQ(red > 0, !enabled) << "the face is in DisableColor only while disabled";
  }
}

// The dotted focus rectangle: only with the focus, EnableFocus and both sides above 5 pixels.
TEST(ButtonGXPaint, FocusRectangle) {
  struct Case {
    int w, h;
    bool enableFocus;
    bool focused;
    bool drawn;
  } cases[] = {{77, 29, true, true, true},  {77, 29, false, true, false}, {77, 29, true, false, false},
               {8, 8, true, true, true},    {5, 29, true, true, false},   {77, 5, true, true, false},
               {5, 5, true, true, false}};
  for (const Case& c : cases) {
    TButtonScene s;
    s.button->SetBounds(20, 30, c.w, c.h);
    s.button->SetCaption("");
    s.button->SetFocusColor(clRed);
    s.button->SetEnableFocus(c.enableFocus);
    s.h.Show();
    if (c.focused) {
      s.button->SetFocus();
      s.h.app.ProcessMessages();
    }
    EXPECT_EQ(s.button->HasFocus(), c.focused);
    int red = 0;
    // Counts the red pixels along row 3, where a bevel of 1 puts the rectangle's top edge.
    for (int x = 0; x < c.w; ++x) red += s.Pixel(x, 3) == ColorToPixel(clRed);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    if (!c.drawn) {
      EXPECT_EQ(red, 0) << what;
      continue;
    }
    // Every other pixel of the top edge, from b + 2 to Width - b - 3.
    EXPECT_EQ(s.Pixel(3, 3), ColorToPixel(clRed)) << what;
    EXPECT_NE(s.Pixel(4, 3), ColorToPixel(clRed)) << what;
    // The dots run from x = 3 to Width - 4 in steps of 2. For a width of 77 that is 3..73, which
    // is 36 pixels, and (77 - 6 + 1) / 2 = 36. For a width of 8 it is only x = 3, and (8 - 5) / 2
    // = 1.
    EXPECT_EQ(red, (c.w - 6 + 1) / 2) << what;
  }
}
