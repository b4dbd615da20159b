#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GXHarness.h"
#include "controls/ButtonGX.h"
#include "controls/Register.h"
#include "platform/forms/Timer.h"
#include "platform/streaming/FormDescription.h"

namespace {

using TLog = std::vector<std::string>;

std::string ButtonName(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

// A form with key preview and two gradient buttons, B1 first in tab order. Every event the test
// can see is written to one log, with the button's pressed state at that moment.
class ButtonGXInput : public ::testing::Test {
 protected:
  ButtonGXInput() {
    h.form->KeyPreview = true;
    h.form->OnKeyDown.Fn = [this](TObject*, uint16_t& key, TShiftState) { log.push_back("form key " + std::to_string(key)); };
    b1 = Add("B1", 20, 30);
    b2 = Add("B2", 120, 30);
  }

  TButtonGX* Add(const std::string& name, int x, int y) {
    auto* b = new TButtonGX(h.form);
    b->SetName(name);
    b->SetParent(h.form);
    b->SetBounds(x, y, 77, 29);
    Watch(b);
    return b;
  }
  void Watch(TButtonGX* b) {
    const std::string n = b->Name();
    auto up = [b] { return std::string(b->ButtonUp() ? " up" : " down"); };
    b->OnMouseDown.Fn = [=, this](TObject*, TMouseButton mb, TShiftState s, int, int) {
      log.push_back(n + " mousedown " + ButtonName(mb) + ((s & ssDouble) ? " double" : "") + up());
    };
    b->OnMouseUp.Fn = [=, this](TObject*, TMouseButton mb, TShiftState, int, int) {
      log.push_back(n + " mouseup " + ButtonName(mb) + up());
    };
    b->OnClick.Fn = [=, this](TObject* sender) {
      EXPECT_EQ(sender, b);
      log.push_back(n + " click" + up());
    };
    b->OnKeyDown.Fn = [=, this](TObject*, uint16_t& key, TShiftState) { log.push_back(n + " key " + std::to_string(key)); };
    b->OnEnter.Fn = [=, this](TObject*) { log.push_back(n + " enter"); };
    b->OnExit.Fn = [=, this](TObject*) { log.push_back(n + " exit"); };
  }

  void Show() {
    h.Show();
    log.clear();
  }
  void Run() { h.app.ProcessMessages(); }
  void Press(TButtonGX* b, int dx = 10, int dy = 10, TMouseButton mb = mbLeft) {
    h.screen.MouseDown(h.Window(), b->Left() + dx, b->Top() + dy, mb);
  }
  void Release(TButtonGX* b, int dx = 10, int dy = 10, TMouseButton mb = mbLeft) {
    h.screen.MouseUp(h.Window(), b->Left() + dx, b->Top() + dy, mb);
  }
  void KeyDown(uint16_t key, bool repeat = false, TShiftState shift = 0) {
    h.screen.KeyDown(h.Window(), key, shift, THeadlessScreen::CharOfKey(key, shift), repeat);
  }
  int Clicks() const {
    int n = 0;
    for (const auto& l : log) n += l.find(" click") != std::string::npos;
    return n;
  }

  TGXHarness h;
  TButtonGX* b1;
  TButtonGX* b2;
  TLog log;
};

}  // namespace

TEST_F(ButtonGXInput, ActivationFocusesTheFirstButton) {
  h.Show();
  EXPECT_TRUE(b1->HasFocus());
  EXPECT_FALSE(b2->HasFocus());
  EXPECT_EQ(log, (TLog{"B1 enter"}));
}

// Press and release inside: one OnClick while the button is still down (and still drawn down),
// then OnMouseUp, then the button paints up.
TEST_F(ButtonGXInput, ClickInside) {
  Show();
  const auto upPicture = h.Area(b1->FormRect());
  Press(b1);
  Run();
  EXPECT_FALSE(b1->ButtonUp());
  const auto downPicture = h.Area(b1->FormRect());
  EXPECT_GT(Differences(downPicture, upPicture), 100);
  std::vector<uint32_t> duringClick;
  b1->OnClick.Fn = [&](TObject*) {
    log.push_back(std::string("B1 click") + (b1->ButtonUp() ? " up" : " down"));
    duringClick = h.Area(b1->FormRect());
  };
  Release(b1);
  Run();
  EXPECT_EQ(log, (TLog{"B1 mousedown L up", "B1 click down", "B1 mouseup L down"}));
  EXPECT_EQ(Differences(duringClick, downPicture), 0) << "drawn down while OnClick runs";
  EXPECT_TRUE(b1->ButtonUp());
  EXPECT_EQ(Differences(h.Area(b1->FormRect()), upPicture), 0);
}

TEST_F(ButtonGXInput, ReleaseOutsideGivesNoClick) {
  for (TPoint outside : {TPoint{-3, 10}, TPoint{77, 10}, TPoint{10, 29}, TPoint{-200, -100}}) {
    Show();
    const auto upPicture = h.Area(b1->FormRect());
    Press(b1);
    Run();
    Release(b1, outside.X, outside.Y);
    Run();
    EXPECT_EQ(log, (TLog{"B1 mousedown L up", "B1 mouseup L down"})) << outside.X << "," << outside.Y;
    EXPECT_TRUE(b1->ButtonUp());
    EXPECT_EQ(Differences(h.Area(b1->FormRect()), upPicture), 0);
    log.clear();
    h.screen.Advance(1000);  // no double-click with the next press
  }
}

TEST_F(ButtonGXInput, PressOnOneButtonCapturesTheMouse) {
  Show();
  Press(b2);
  Release(b1);  // over the other button: the release still goes to B2, outside its area
  Run();
  EXPECT_EQ(log, (TLog{"B2 mousedown L up", "B1 exit", "B2 enter", "B2 mouseup L down"}));
  EXPECT_TRUE(b2->HasFocus());
  EXPECT_TRUE(b2->ButtonUp());
}

// A button disabled while the mouse holds it down lets the mouse go: its release clicks nothing,
// also when the button is enabled again before it, and the button is drawn up.
TEST_F(ButtonGXInput, DisabledWhileHeldGivesNoClick) {
  for (bool enableAgain : {false, true}) {
    Show();
    Press(b1);
    Run();
    EXPECT_EQ(h.form->CaptureControl(), b1);
    b1->SetEnabled(false);
    EXPECT_EQ(h.form->CaptureControl(), nullptr);
    EXPECT_TRUE(b1->ButtonUp());
    if (enableAgain) b1->SetEnabled(true);
    Release(b1);
    Run();
    EXPECT_EQ(Clicks(), 0) << enableAgain;
    EXPECT_TRUE(b1->ButtonUp());
    b1->SetEnabled(true);
    log.clear();
    h.screen.Advance(1000);  // no double-click with the next press
  }
}

// Two quick clicks make a double-click, which gives one OnClick; a third press starts a new click.
TEST_F(ButtonGXInput, DoubleClickGivesOneClick) {
  Show();
  for (int i = 0; i < 2; ++i) {
    Press(b1);
    Release(b1);
  }
  Run();
  EXPECT_EQ(log, (TLog{"B1 mousedown L up", "B1 click down", "B1 mouseup L down", "B1 mousedown L double up",
                       "B1 mouseup L down"}));
  EXPECT_TRUE(b1->ButtonUp());
  Press(b1);
  Release(b1);
  Run();
  EXPECT_EQ(Clicks(), 2);

  // Slower than the double-click time: two clicks.
  log.clear();
  h.screen.Advance(1000);
  Press(b1);
  Release(b1);
  h.screen.Advance(h.screen.DoubleClickTime() + 1);
  Press(b1);
  Release(b1);
  Run();
  EXPECT_EQ(Clicks(), 2);
}

TEST_F(ButtonGXInput, RightAndMiddlePressesOnlyFireTheirEvents) {
  Show();
  const int presents = h.Presents();
  for (TMouseButton mb : {mbRight, mbMiddle}) {
    Press(b2, 10, 10, mb);
    Run();
    EXPECT_TRUE(b2->ButtonUp());
    Release(b2, 10, 10, mb);
    Run();
  }
  EXPECT_EQ(log, (TLog{"B2 mousedown R up", "B2 mouseup R up", "B2 mousedown M up", "B2 mouseup M up"}));
  EXPECT_TRUE(b1->HasFocus());
  EXPECT_FALSE(b2->HasFocus());
  EXPECT_EQ(h.Presents(), presents) << "nothing to repaint";
}

// Enter and Space click at key-down, before the form's key preview, once per key-down message
// (auto-repeat too), and never draw the button down.
TEST_F(ButtonGXInput, EnterAndSpaceClickAtKeyDown) {
  for (uint16_t key : {VK_RETURN, VK_SPACE}) {
    Show();
    const int presents = h.Presents();
    const std::string k = std::to_string(key);
    KeyDown(key);
    Run();
    EXPECT_EQ(log, (TLog{"B1 key " + k, "B1 click up", "form key " + k, "B1 key " + k}));
    KeyDown(key, true);
    KeyDown(key, true);
    h.screen.KeyUp(h.Window(), key);
    Run();
    EXPECT_EQ(Clicks(), 3);
    EXPECT_TRUE(b1->ButtonUp());
    EXPECT_EQ(h.Presents(), presents) << "a key click requests no repaint";
  }
}

TEST_F(ButtonGXInput, KeyDownHandlerDecidesTheClick) {
  struct Case {
    const char* name;
    uint16_t key;
    uint16_t (*change)(uint16_t);
    int clicks;
  } cases[] = {
      {"Enter set to 0", VK_RETURN, [](uint16_t) -> uint16_t { return 0; }, 0},
      {"Space set to 0", VK_SPACE, [](uint16_t) -> uint16_t { return 0; }, 0},
      {"A made Enter", 'A', [](uint16_t) -> uint16_t { return VK_RETURN; }, 1},
      {"F2 made Space", VK_F2, [](uint16_t) -> uint16_t { return VK_SPACE; }, 1},
      {"A kept", 'A', [](uint16_t k) { return k; }, 0},
      {"Enter made Escape", VK_RETURN, [](uint16_t) -> uint16_t { return VK_ESCAPE; }, 0},
  };
  for (const Case& c : cases) {
    Show();
    int clicks = 0;
    b1->OnClick.Fn = [&](TObject*) { ++clicks; };
    b1->OnKeyDown.Fn = [&](TObject*, uint16_t& key, TShiftState) { key = c.change(key); };
    KeyDown(c.key);
    Run();
    EXPECT_EQ(clicks, c.clicks) << c.name;
  }
}

// Tab and the arrow keys move the focus first; the button's OnKeyDown still sees the key, and no
// click follows. The form's key preview does not see a key the form took.
TEST_F(ButtonGXInput, DialogKeysMoveTheFocus) {
  struct Case {
    uint16_t key;
    TShiftState shift;
  } cases[] = {{VK_TAB, 0}, {VK_TAB, ssShift}, {VK_RIGHT, 0}, {VK_LEFT, 0}, {VK_DOWN, 0}, {VK_UP, 0}};
  Show();
  TButtonGX* from = b1;
  for (const Case& c : cases) {
    TButtonGX* to = from == b1 ? b2 : b1;
    KeyDown(c.key, false, c.shift);
    Run();
    const std::string f = from->Name(), t = to->Name();
    EXPECT_EQ(log, (TLog{f + " exit", t + " enter", f + " key " + std::to_string(c.key)})) << c.key;
    EXPECT_TRUE(to->HasFocus());
    EXPECT_FALSE(from->HasFocus());
    log.clear();
    from = to;
  }
}

TEST_F(ButtonGXInput, NoStdEventsStopsKeyDownAndClick) {
  b1->ControlStyle |= csNoStdEvents;
  Show();
  KeyDown(VK_RETURN);
  KeyDown(VK_SPACE);
  Run();
  EXPECT_EQ(log, (TLog{"form key 13", "form key 32"}));
}

TEST_F(ButtonGXInput, DisablingTheFocusedButtonTakesItsFocus) {
  Show();
  b1->SetEnabled(false);
  EXPECT_EQ(log, (TLog{"B1 exit"}));
  EXPECT_FALSE(b1->HasFocus());
  EXPECT_TRUE(h.RepaintRequested());
  Run();
  KeyDown(VK_RETURN);
  Press(b1);
  Release(b1);
  Run();
  EXPECT_EQ(Clicks(), 0) << "a disabled button takes no input";
}

// Cancel, Default and ModalResult load from a form description and change nothing.
TEST_F(ButtonGXInput, CancelDefaultAndModalResultDoNothing) {
  RegisterGXControls();
  auto* b3 = dynamic_cast<TButtonGX*>(ReadNewComponent(
      "object B3: TButtonGX\n  Left = 20\n  Top = 70\n  Cancel = True\n  Default = True\n  ModalResult = mrOk\n"
      "  TabOrder = 2\nend\n",
      h.form, h.form));
  ASSERT_NE(b3, nullptr);
  EXPECT_TRUE(b3->Cancel && b3->Default);
  EXPECT_EQ(b3->ModalResult, 1);
  Watch(b3);
  Show();
  KeyDown(VK_RETURN);
  KeyDown(VK_ESCAPE);
  Run();
  EXPECT_EQ(log, (TLog{"B1 key 13", "B1 click up", "form key 13", "B1 key 13", "B1 key 27", "form key 27",
                       "B1 key 27"}));
  log.clear();
  Press(b3);
  Release(b3);
  Run();
  EXPECT_EQ(Clicks(), 1);
  EXPECT_TRUE(h.form->HasWindow());
  EXPECT_FALSE(h.app.Terminated());
}

// The update button's handler shows a message box: the caption clock keeps ticking under it, the
// button stays down until the handler returns, and the box's closing key reaches no window.
TEST_F(ButtonGXInput, MessageBoxInsideOnClick) {
  auto* timer = new TTimer(h.form);
  timer->SetInterval(100);
  int ticks = 0;
  timer->OnTimer.Fn = [&](TObject*) { ++ticks; };
  int ticksUnderBox = 0;
  b1->OnClick.Fn = [&](TObject*) {
    log.push_back(std::string("B1 click") + (b1->ButtonUp() ? " up" : " down"));
    const int before = ticks;
    h.app.MessageBox("Done", "Orvalet");
    ticksUnderBox = ticks - before;
    log.push_back("box closed");
  };
  h.screen.OnIdle = [&](THeadlessScreen& s) {
    if (s.Dialog() && ticks >= 5) s.Key(VK_RETURN);
  };
  Show();
  Press(b1);
  Release(b1);
  Run();
  EXPECT_EQ(log, (TLog{"B1 mousedown L up", "B1 click down", "box closed", "B1 mouseup L down"}));
  EXPECT_GE(ticksUnderBox, 5);
  EXPECT_TRUE(b1->ButtonUp());
  EXPECT_EQ(h.screen.Dialog(), 0u);
  EXPECT_EQ(h.screen.FocusWindow(), h.Window());
}
