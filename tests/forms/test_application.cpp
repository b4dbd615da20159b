#include <gtest/gtest.h>

#include <functional>

#include "Probe.h"
#include "platform/forms/Timer.h"

namespace {

class App : public ::testing::Test {
 protected:
  App() {
    a = h.Add("A", 10, 10);
    b = h.Add("B", 60, 10);
    c = h.Add("C", 200, 100);
    h.form->KeyPreview = true;
    timer = new TTimer(h.form);
    timer->SetInterval(100);
    timer->OnTimer.Fn = [this](TObject*) { tickTimes.push_back(h.screen.Now()); };
  }
  // Runs a message box from the program; OnIdle answers whenever the program waits.
  void Box(std::function<void(THeadlessScreen&)> idle) {
    h.screen.OnIdle = std::move(idle);
    h.app.MessageBox("Line one\nLine two", "Orvalet");
    h.screen.OnIdle = nullptr;
  }
  TControl* OkButton() {
    TForm* box = h.app.ModalForm();
    return box ? static_cast<TControl*>(box->FindComponent("OK")) : nullptr;
  }

  TFormHarness h;
  TProbe* a;
  TProbe* b;
  TProbe* c;
  TTimer* timer;
  std::vector<int64_t> tickTimes;
};

}  // namespace

// Invalidations gather into one paint of the window, covering only what became invalid.
TEST_F(App, InvalidationsGatherIntoOnePaint) {
  h.Show();
  const int presents = h.screen.Window(h.Window())->Presents;
  const int pa = a->Paints, pb = b->Paints, pc = c->Paints;
  a->Invalidate();
  b->Invalidate();
  a->Invalidate();
  EXPECT_TRUE(h.form->PaintPending());
  h.Run();
  EXPECT_EQ(h.screen.Window(h.Window())->Presents, presents + 1);
  EXPECT_EQ(a->Paints, pa + 1);
  EXPECT_EQ(b->Paints, pb + 1);
  EXPECT_EQ(c->Paints, pc) << "outside the invalid area";
  h.Run();
  EXPECT_EQ(h.screen.Window(h.Window())->Presents, presents + 1) << "nothing left to paint";
}

TEST_F(App, TimersTickOnTheClock) {
  h.Show();
  const int64_t t0 = h.screen.Now();
  for (int i = 0; i < 3; ++i) h.app.HandleMessage();
  EXPECT_EQ(tickTimes, (std::vector<int64_t>{t0 + 100, t0 + 200, t0 + 300}));
  timer->SetEnabled(false);
  h.screen.Advance(1000);
  h.Run();
  EXPECT_EQ(tickTimes.size(), 3u);
  timer->SetEnabled(true);  // counts again from now
  h.app.HandleMessage();
  EXPECT_EQ(tickTimes.back(), t0 + 1300 + 100);
  // A handler may free its own timer.
  timer->OnTimer.Fn = [this](TObject*) { delete timer; };
  h.app.HandleMessage();
  h.screen.OnIdle = [](THeadlessScreen& s) { s.Key(VK_F2); };
  h.app.HandleMessage();  // no timer left: waits for input
}

// The message box: its own window over the main one with the caption and the text, the focus while
// it is open, timers ticking underneath; closing it returns to the caller.
TEST_F(App, MessageBoxRunsItsOwnLoop) {
  h.Show();
  timer->OnTimer.Fn = [this](TObject*) {
    tickTimes.push_back(h.screen.Now());
    a->Invalidate();
  };
  const int paintsBefore = a->Paints;
  TWindowHandle dialog = 0;
  int presents = 0;
  Box([&](THeadlessScreen& s) {
    dialog = s.Dialog();
    if (tickTimes.size() < 4) return;  // let the clock run
    presents = s.Window(dialog)->Presents;
    EXPECT_EQ(s.FocusWindow(), dialog);
    s.Key(VK_RETURN);
  });
  ASSERT_NE(dialog, 0u);
  EXPECT_GE(tickTimes.size(), 4u);
  EXPECT_GT(a->Paints, paintsBefore) << "the main window repaints under the box";
  EXPECT_GE(presents, 1) << "the box paints while it waits";
  EXPECT_EQ(h.screen.Window(dialog), nullptr) << "the box's window is gone";
  EXPECT_EQ(h.screen.FocusWindow(), h.Window());
  EXPECT_EQ(h.app.ModalForm(), nullptr);
  EXPECT_EQ(h.Take(), TLog{}) << "no new activation of the main form";
}

TEST_F(App, MessageBoxWindow) {
  h.Show();
  Box([&](THeadlessScreen& s) {
    const auto* w = s.Window(s.Dialog());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title, "Orvalet");
    EXPECT_EQ(w->Params.Text, "Line one\nLine two");
    EXPECT_EQ(w->Params.Owner, h.Window());
    EXPECT_TRUE(w->Visible);
    ASSERT_NE(OkButton(), nullptr);
    EXPECT_EQ(OkButton()->Caption(), "OK");
    EXPECT_EQ(h.app.ModalForm()->ComponentCount(), 1) << "an OK button and nothing else";
    s.Key(VK_ESCAPE);
  });
}

// OK, Enter, Space and Escape close the box; the closing key reaches no other window, nor do its
// repeats while it is held; the next press of the same key does.
TEST_F(App, ClosingKeysReachNoOtherWindow) {
  h.Show();
  for (uint16_t key : {VK_RETURN, VK_SPACE, VK_ESCAPE}) {
    int waits = 0;
    Box([&](THeadlessScreen& s) {
      if (waits++ == 0) {
        s.KeyDown(s.Dialog(), key, 0, THeadlessScreen::CharOfKey(key, 0));
      } else if (waits > 20 && s.Dialog()) {
        ADD_FAILURE() << key << " left the box open";
        s.Key(VK_ESCAPE);
      }
    });
    // The key is still held: its repeats and its release reach the main window.
    h.screen.KeyDown(h.Window(), key, 0, THeadlessScreen::CharOfKey(key, 0), true);
    h.screen.KeyUp(h.Window(), key);
    h.Run();
    EXPECT_EQ(h.Take(), TLog{}) << key;
    h.Key(key);
    h.Run();
    EXPECT_FALSE(h.Take().empty()) << key << ": a new press goes to the main window";
  }
  // A click on OK.
  bool clicked = false;
  Box([&](THeadlessScreen& s) {
    if (clicked) return;
    TControl* ok = OkButton();
    s.Click(s.Dialog(), ok->Left() + 5, ok->Top() + 5);
    clicked = true;
  });
  EXPECT_TRUE(clicked);
  EXPECT_EQ(h.screen.Dialog(), 0u);
}

// The key that ran the command showing the box (Enter or Space on a button) is still held when the
// box opens: its auto-repeats leave the box open, so that it can be read; its release and then a
// fresh press close it, as does a click on OK.
TEST_F(App, RepeatsOfAKeyHeldBeforeTheBoxOpenedLeaveItOpen) {
  h.Show();
  for (uint16_t key : {VK_RETURN, VK_SPACE}) {
    const uint8_t ch = THeadlessScreen::CharOfKey(key, 0);
    int waits = 0;
    bool openAfterRepeats = false;
    Box([&](THeadlessScreen& s) {
      ++waits;
      if (waits <= 40) {
        // Two seconds of auto-repeat at the usual rate.
        s.Advance(50);
        s.KeyDown(s.Dialog(), key, 0, ch, true);
      } else if (waits == 41) {
        openAfterRepeats = s.Dialog() != 0;
        s.KeyUp(s.Dialog(), key);
      } else if (waits == 42) {
        s.KeyDown(s.Dialog(), key, 0, ch);
      } else if (s.Dialog()) {
        ADD_FAILURE() << key << ": a fresh press left the box open";
        s.Key(VK_ESCAPE);
      }
    });
    EXPECT_TRUE(openAfterRepeats) << key;
    EXPECT_EQ(waits, 42) << key;
    h.screen.KeyUp(h.Window(), key);
    h.Run();
    h.Take();
  }
  // A key pressed while the box is open and then held closes it with its first press.
  int waits = 0;
  Box([&](THeadlessScreen& s) {
    if (++waits == 1) {
      s.KeyDown(s.Dialog(), VK_RETURN, 0, 13);
    } else if (s.Dialog()) {
      ADD_FAILURE() << "a fresh press left the box open";
      s.Key(VK_ESCAPE);
    }
  });
  EXPECT_EQ(waits, 1);
}

// While the box is open nothing else of the program's windows takes input; other keys leave it open.
TEST_F(App, MessageBoxBlocksOtherWindows) {
  h.Show();
  int step = 0;
  Box([&](THeadlessScreen& s) {
    switch (step++) {
      case 0:
        s.Click(h.Window(), 15, 15);
        s.KeyDown(h.Window(), 'A', 0, 'a');
        s.KeyDown(s.Dialog(), 'A', 0, 'a');
        s.KeyUp(s.Dialog(), 'A');
        break;
      case 1: EXPECT_NE(s.Dialog(), 0u) << "'A' does not close the box"; s.Key(VK_RETURN); break;
      default: break;
    }
  });
  EXPECT_EQ(step, 2);
  EXPECT_EQ(h.Take(), TLog{});
}

// Terminate: the loop stops when control returns to it, and a modal box that runs or starts
// afterwards ends at once.
TEST_F(App, TerminateEndsModalLoops) {
  h.Show();
  timer->OnTimer.Fn = [this](TObject*) { h.app.Terminate(); };
  Box([](THeadlessScreen&) {});  // nobody answers: the timer ends the program
  EXPECT_TRUE(h.app.Terminated());
  EXPECT_EQ(h.screen.Dialog(), 0u);
  const size_t windows = h.screen.Windows().size();
  Box([](THeadlessScreen&) { ADD_FAILURE() << "a box after Terminate waits for nothing"; });
  EXPECT_EQ(h.screen.Windows().size(), windows) << "no window for a box after Terminate";
}

TEST_F(App, RunStopsAfterTheHandlerThatTerminates) {
  int destroyed = 0, clicks = 0;
  h.form->OnDestroy.Fn = [&](TObject*) { ++destroyed; };
  a->OnClick.Fn = [&](TObject*) {
    ++clicks;
    h.app.Terminate();
    EXPECT_EQ(destroyed, 0);
  };
  bool queued = false;
  h.screen.OnIdle = [&](THeadlessScreen& s) {
    if (queued) return;
    queued = true;
    s.Click(s.MainWindow(), 15, 15);
    s.Advance(1000);
    s.Click(s.MainWindow(), 15, 15);
  };
  h.app.Run();
  EXPECT_EQ(clicks, 1) << "input after the terminating click is not handled";
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(h.app.MainForm(), nullptr);
}

TEST_F(App, TerminateInOnShowLeavesNoWindow) {
  h.form->OnShow.Fn = [this](TObject*) { h.app.Terminate(); };
  h.app.Run();
  EXPECT_TRUE(h.screen.Windows().empty());
}

// The start notice: a box shown by the activation handler stands over the main window, and its
// closing is no new activation.
TEST_F(App, BoxFromTheActivationHandler) {
  int activations = 0;
  TWindowHandle owner = 0;
  h.form->OnActivate.Fn = [&](TObject*) {
    ++activations;
    h.app.MessageBox("Welcome", "Orvalet");
  };
  h.screen.OnIdle = [&](THeadlessScreen& s) {
    if (!s.Dialog()) return;
    owner = s.Window(s.Dialog())->Params.Owner;
    s.Key(VK_RETURN);
  };
  h.form->Show();
  h.Run();
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(owner, h.Window());
  EXPECT_TRUE(h.form->Active());
  EXPECT_EQ(h.screen.FocusWindow(), h.Window());
}

// What the screen reports: a new size keeps the controls where they are and repaints the whole
// window; an exposed area repaints; focus changes are no activation.
TEST_F(App, ScreenEvents) {
  h.Show();
  TScreenEvent e;
  e.Window = h.Window();
  e.Kind = TScreenEventKind::Resize;
  e.Width = 400;
  e.Height = 320;
  h.screen.Queue(e);
  const int pa = a->Paints, pc = c->Paints;
  h.Run();
  EXPECT_EQ(h.form->Width(), 400);
  EXPECT_EQ(h.form->Height(), 320);
  EXPECT_EQ(c->BoundsRect(), Rect(200, 100, 240, 120));
  EXPECT_EQ(h.screen.Window(h.Window())->Picture.Width(), 400);
  EXPECT_EQ(a->Paints, pa + 1);
  EXPECT_EQ(c->Paints, pc + 1);

  e.Kind = TScreenEventKind::Expose;
  e.Area = Rect(0, 0, 55, 40);
  h.screen.Queue(e);
  h.Run();
  EXPECT_EQ(a->Paints, pa + 2);
  EXPECT_EQ(c->Paints, pc + 1);

  for (TScreenEventKind k : {TScreenEventKind::FocusOut, TScreenEventKind::FocusIn}) {
    e.Kind = k;
    h.screen.Queue(e);
  }
  h.Run();
  EXPECT_EQ(h.Take(), TLog{}) << "getting the focus back is no activation";
}

TEST(AppClose, CloseRequestFollowsTheSystemMenu) {
  for (bool offered : {true, false}) {
    TFormHarness h;
    h.Show();
    if (!offered) {
      ASSERT_TRUE(h.form->RemoveSystemMenuItem(6));  // Close
    }
    EXPECT_EQ(h.screen.Window(h.Window())->Actions.Close, offered);
    TScreenEvent e;
    e.Window = h.Window();
    e.Kind = TScreenEventKind::CloseRequest;
    h.screen.Queue(e);
    h.Run();
    EXPECT_EQ(h.app.Terminated(), offered) << "closing the main window ends the program";
  }
}
