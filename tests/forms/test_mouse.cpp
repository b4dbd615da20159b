#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/forms/CustomLabel.h"

namespace {

class Mouse : public ::testing::Test {
 protected:
  Mouse() {
    a = h.Add("A", 10, 10);
    b = h.Add("B", 100, 10);
    h.Show();
  }
  TFormHarness h;
  TProbe* a;
  TProbe* b;
};

}  // namespace

// A left press marks the control clicked before its MouseDown hook; the release clears the mark and
// calls Click before the MouseUp hook.
TEST_F(Mouse, LeftClickOrder) {
  h.Down(15, 15);
  h.Up(20, 18);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L marked 5,5", "A click", "A up L 10,8"}));
  EXPECT_FALSE(a->ControlState & csClicked);
}

// The press captures the mouse: the release goes to the pressed control wherever it happens, and
// outside its client area it gives no click.
TEST_F(Mouse, CaptureAndReleaseOutside) {
  h.Down(15, 15);
  h.Up(105, 15);  // over B
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L marked 5,5", "A up L 95,5"}));
  EXPECT_FALSE(a->ControlState & csClicked);
  h.screen.Advance(1000);
  h.Down(15, 15);
  h.Up(-50, 400);  // outside the window
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L marked 5,5", "A up L -60,390"}));
  // Edges: the client rectangle's last column is inside, the next one outside.
  h.screen.Advance(1000);
  h.Down(15, 15);
  h.Up(49, 29);
  h.screen.Advance(1000);
  h.Down(15, 15);
  h.Up(50, 15);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L marked 5,5", "A click", "A up L 39,19", "A down L marked 5,5", "A up L 40,5"}));
}

TEST_F(Mouse, StyleFlagsGovernCaptureAndClick) {
  a->ControlStyle &= ~static_cast<TControlStyle>(csClickEvents);
  h.Down(15, 15);
  h.Up(15, 15);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L 5,5", "A up L 5,5"}));

  a->ControlStyle &= ~static_cast<TControlStyle>(csCaptureMouse);
  h.screen.Advance(1000);
  h.Down(15, 15);
  h.Up(105, 15);  // not captured: the release goes to the control under the pointer
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L 5,5", "B up L 5,5"}));
}

// The second press of a double-click calls DblClick and the hook with ssDouble and sets no mark, so
// its release gives no click; a third press starts a new click.
TEST_F(Mouse, DoubleClick) {
  for (int i = 0; i < 3; ++i) {
    h.Down(15, 15);
    h.Up(15, 15);
  }
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L marked 5,5", "A click", "A up L 5,5", "A dblclick", "A down L double 5,5",
                            "A up L 5,5", "A down L marked 5,5", "A click", "A up L 5,5"}));
}

TEST_F(Mouse, WhatIsNoDoubleClick) {
  const int t = h.screen.DoubleClickTime(), d = h.screen.DoubleClickDistance();
  struct Case {
    const char* name;
    int wait;
    int dx;
    bool onB;
    bool doubled;
  } cases[] = {{"within time and distance", t, d, false, true},
               {"too late", t + 1, 0, false, false},
               {"too far", 0, d + 1, false, false},
               {"on another control", 0, 0, true, false}};
  for (const Case& c : cases) {
    h.screen.Advance(10000);
    h.Down(15, 15);
    h.Up(15, 15);
    h.screen.Advance(c.wait);
    const int x = c.onB ? 105 : 15 + c.dx;
    h.Down(x, 15);
    h.Up(x, 15);
    h.Run();
    int doubles = 0, clicks = 0;
    for (const auto& l : h.Take()) {
      doubles += l.find("dblclick") != std::string::npos;
      clicks += l.find("click") != std::string::npos && l.find("dblclick") == std::string::npos;
    }
    EXPECT_EQ(doubles, c.doubled ? 1 : 0) << c.name;
    EXPECT_EQ(clicks, c.doubled ? 1 : 2) << c.name;
  }
  // A right press between two left presses breaks the double-click.
  h.screen.Advance(10000);
  h.Down(15, 15);
  h.Up(15, 15);
  h.Down(15, 15, mbRight);
  h.Up(15, 15, mbRight);
  h.Down(15, 15);
  h.Up(15, 15);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A down L marked 5,5", "A click", "A up L 5,5", "A down R 5,5", "A up R 5,5",
                            "A down L marked 5,5", "A click", "A up L 5,5"}));
}

// Other buttons neither capture nor mark: their hooks run and nothing else.
TEST_F(Mouse, RightAndMiddleButtons) {
  for (TMouseButton mb : {mbRight, mbMiddle}) {
    h.Down(15, 15, mb);
    h.Up(105, 15, mb);
    h.Run();
    const std::string n = MouseName(mb);
    EXPECT_EQ(h.Take(), (TLog{"A down " + n + " 5,5", "B up " + n + " 5,5"}));
  }
}

// Disabled and invisible controls take no mouse input; the form under them does.
TEST_F(Mouse, DisabledAndHiddenControlsAreSkipped) {
  int formDowns = 0;
  h.form->OnMouseDown.Fn = [&](TObject*, TMouseButton, TShiftState, int, int) { ++formDowns; };
  a->SetEnabled(false);
  b->SetVisible(false);
  h.Take();
  h.Down(15, 15);
  h.Up(15, 15);
  h.screen.Advance(1000);
  h.Down(105, 15);
  h.Up(105, 15);
  h.Run();
  EXPECT_EQ(h.Take(), TLog{});
  EXPECT_EQ(formDowns, 2);
}

// A control inside another windowed control gets the pointer in its own client coordinates.
TEST_F(Mouse, NestedControls) {
  TProbe* panel = h.Add("P", 50, 50, 200, 100);
  TProbe* inner = h.Add("I", 20, 30, 40, 20, panel);
  (void)inner;
  h.Down(75, 85);
  h.Up(75, 85);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"I down L marked 5,5", "I click", "I up L 5,5"}));
}

// A control without a window of its own gets the same orders.
TEST_F(Mouse, WindowlessControls) {
  struct TLabelProbe : TCustomLabel {
    using TCustomLabel::TCustomLabel;
    const TClassInfo& ClassInfo() const override {
      static const TClassInfo info{"TLabelProbe", nullptr, {}};
      return info;
    }
  };
  auto* label = new TLabelProbe(h.form);
  label->SetParent(h.form);
  label->SetBounds(10, 100, 65, 17);
  int clicks = 0, doubles = 0, ups = 0;
  label->OnClick.Fn = [&](TObject*) { ++clicks; };
  label->OnDblClick.Fn = [&](TObject*) { ++doubles; };
  label->OnMouseUp.Fn = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
  h.Down(20, 105);
  h.Up(20, 105);
  h.Down(20, 105);
  h.Up(20, 105);
  h.screen.Advance(1000);
  h.Down(20, 105);
  h.Up(20, 150);  // captured: outside the label, no click
  h.Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(ups, 3);
}
