#include <gtest/gtest.h>

#include "Probe.h"

namespace {

class Keys : public ::testing::Test {
 protected:
  Keys() {
    a = h.Add("A", 10, 10);
    b = h.Add("B", 60, 10);
    c = h.Add("C", 110, 10);
  }
  void Show(bool preview) {
    h.form->KeyPreview = preview;
    h.Show();
  }
  TFormHarness h;
  TProbe* a;
  TProbe* b;
  TProbe* c;
};

}  // namespace

TEST_F(Keys, ActivationFocusesTheFirstTabStopThenFiresOnActivate) {
  a->SetTabStop(false);
  h.form->Show();
  EXPECT_EQ(h.Take(), (TLog{"B enter", "form activate"}));
  EXPECT_EQ(h.form->ActiveControl(), b);
  EXPECT_TRUE(b->Focused());
}

// The key notification goes first; then the form's key preview, then the control's own events; the
// character follows the same way.
TEST_F(Keys, OrdinaryKeyOrder) {
  Show(true);
  h.Key('A');
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 65", "form key 65", "A key 65", "form char 97", "A char 97", "A keyup 65"}));
  h.form->KeyPreview = false;
  h.Key('A', ssShift);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 65", "A key 65", "A char 65", "A keyup 65"}));
}

// A preview handler that sets the key to 0 ends the key-down there; the character still comes.
TEST_F(Keys, PreviewCanSwallowAKey) {
  Show(true);
  h.formSwallows = 'A';
  h.Key('A');
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 65", "form key 65", "form char 97", "A char 97", "A keyup 65"}));
}

// Tab, Shift+Tab and the arrows are the form's: the focus moves (exit before enter) and the key
// goes no further, no character either.
TEST_F(Keys, DialogKeysMoveTheFocus) {
  Show(true);
  struct Case {
    uint16_t key;
    TShiftState shift;
    TProbe* to;
  } cases[] = {{VK_TAB, 0, b},     {VK_TAB, 0, c},   {VK_TAB, 0, a},  {VK_TAB, ssShift, c},
               {VK_RIGHT, 0, a},   {VK_DOWN, 0, b},  {VK_LEFT, 0, a}, {VK_UP, 0, c}};
  TProbe* from = a;
  for (const Case& k : cases) {
    h.Key(k.key, k.shift);
    h.Run();
    const std::string f = from->Name(), t = k.to->Name(), n = std::to_string(k.key);
    EXPECT_EQ(h.Take(), (TLog{f + " cn " + n, f + " exit", t + " enter", t + " keyup " + n})) << n;
    EXPECT_EQ(h.form->ActiveControl(), k.to);
    from = k.to;
  }
}

// Tab skips controls without TabStop and those that cannot take the focus; the arrows skip only
// the latter.
TEST_F(Keys, WhichControlsTheFocusVisits) {
  b->SetTabStop(false);
  TProbe* d = h.Add("D", 160, 10);
  d->SetEnabled(false);
  TProbe* e = h.Add("E", 210, 10);
  e->SetVisible(false);
  Show(false);
  h.Key(VK_TAB);
  h.Run();
  EXPECT_EQ(h.form->ActiveControl(), c);
  h.Key(VK_TAB);
  h.Run();
  EXPECT_EQ(h.form->ActiveControl(), a);
  h.Key(VK_RIGHT);
  h.Run();
  EXPECT_EQ(h.form->ActiveControl(), b);
}

// A control that claims a dialog key gets it as an ordinary key and keeps the focus.
TEST_F(Keys, ControlsMayClaimDialogKeys) {
  a->DlgCode = DLGC_WANTARROWS | DLGC_WANTTAB;
  Show(false);
  h.Key(VK_RIGHT);
  h.Key(VK_TAB);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 39", "A key 39", "A keyup 39", "A cn 9", "A key 9", "A char 9", "A keyup 9"}));
  EXPECT_EQ(h.form->ActiveControl(), a);
}

// Enter and Escape are offered to the form, which passes them to its controls; none takes them,
// so they come back as ordinary keys. Ctrl+Tab is no dialog key.
TEST_F(Keys, EnterAndEscapeComeBack) {
  Show(true);
  h.Key(VK_RETURN);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 13", "A dialogkey 13", "B dialogkey 13", "C dialogkey 13", "form key 13",
                            "A key 13", "form char 13", "A char 13", "A keyup 13"}));
  h.Key(VK_ESCAPE);
  h.Key(VK_TAB, ssCtrl);
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 27", "A dialogkey 27", "B dialogkey 27", "C dialogkey 27", "form key 27",
                            "A key 27", "form char 27", "A char 27", "A keyup 27", "A cn 9", "A dialogkey 9",
                            "B dialogkey 9", "C dialogkey 9", "form key 9", "A key 9", "A keyup 9"}));
}

// csNoStdEvents: the control's own key events are left out; the form still previews the key.
TEST_F(Keys, NoStdEvents) {
  a->ControlStyle |= csNoStdEvents;
  Show(true);
  h.Key('A');
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 65", "form key 65", "form char 97"}));
}

// Without a focused control the form gets the keys itself.
TEST_F(Keys, FormWithoutFocusedControl) {
  a->SetEnabled(false);
  b->SetEnabled(false);
  c->SetEnabled(false);
  Show(true);
  EXPECT_EQ(h.form->ActiveControl(), nullptr);
  h.Key('A');
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"form key 65", "form char 97"}));
}

TEST_F(Keys, FocusMovesSendExitThenEnter) {
  Show(false);
  b->SetFocus();
  EXPECT_EQ(h.Take(), (TLog{"A exit", "B enter"}));
  b->SetFocus();
  EXPECT_EQ(h.Take(), TLog{});
  // A disabled or invisible control cannot take the focus.
  c->SetEnabled(false);
  c->SetFocus();
  EXPECT_EQ(h.form->ActiveControl(), b);
  // The focused control that becomes disabled gives it up.
  b->SetEnabled(false);
  EXPECT_EQ(h.Take(), (TLog{"B exit"}));
  EXPECT_EQ(h.form->ActiveControl(), nullptr);
  // An exit handler that moves the focus elsewhere wins over the first move; the control of the
  // first move sees nothing.
  a->SetFocus();
  bool redirect = true;
  a->OnExit.Fn = [&](TObject*) {
    if (!redirect) return;
    redirect = false;
    c->SetEnabled(true);
    c->SetFocus();
  };
  b->SetEnabled(true);
  b->SetFocus();
  EXPECT_EQ(h.form->ActiveControl(), c);
  EXPECT_EQ(h.Take(), (TLog{"A enter", "A exit", "C enter"}));
}

// Windowed controls join the tab order in the order they are placed; TabOrder rearranges it.
TEST_F(Keys, TabOrder) {
  EXPECT_EQ(a->TabOrder(), 0);
  EXPECT_EQ(b->TabOrder(), 1);
  EXPECT_EQ(c->TabOrder(), 2);
  c->SetTabOrder(0);
  a->SetTabOrder(2);
  EXPECT_EQ(h.form->TabList(), (std::vector<TWinControl*>{c, b, a}));
  TProbe* d = h.Add("D", 160, 10);
  EXPECT_EQ(d->TabOrder(), 3) << "a new control joins the end";
  Show(false);
  EXPECT_EQ(h.form->ActiveControl(), c);
}

TEST_F(Keys, AltF4ClosesTheMainFormAndF1AsksForHelp) {
  Show(true);
  h.Key(VK_F1);
  h.Run();
  EXPECT_FALSE(h.app.Terminated());
  EXPECT_FALSE(h.app.HelpContext(5)) << "there is no help file to show";
  h.formSwallows = VK_F4;
  h.Key(VK_F4, ssAlt);
  h.Run();
  EXPECT_FALSE(h.app.Terminated()) << "a handler that took the key keeps the window";
  h.formSwallows = 0xFFFF;
  h.Key(VK_F4, ssAlt);
  h.Run();
  EXPECT_TRUE(h.app.Terminated());
}

// Auto-repeat: each repeated key-down runs the whole order again.
TEST_F(Keys, AutoRepeat) {
  Show(false);
  h.screen.KeyDown(h.Window(), 'A', 0, 'a');
  h.screen.KeyDown(h.Window(), 'A', 0, 'a', true);
  h.screen.KeyUp(h.Window(), 'A');
  h.Run();
  EXPECT_EQ(h.Take(), (TLog{"A cn 65", "A key 65", "A char 97", "A cn 65", "A key 65", "A char 97", "A keyup 65"}));
}
