// The program's start on the headless screen: texts, settings check, start notice, caption clock,
// keys and the ways out.
#include <chrono>
#include <regex>
#include <thread>

#include "WupdateFixture.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/DriveComboBox.h"
#include "platform/forms/StringList.h"
#include "platform/system/Drives.h"
#include "platform/system/Locale.h"

namespace {

// Presses a key on the focused window, with the character it types.
TStep Press(uint16_t key, TShiftState shift = 0) {
  // The key and shift are captured by value because the step runs later, on an idle moment of the
  // screen.
  return [key, shift](TWupdate&, THeadlessScreen& s) { s.Key(key, shift); };
}

TStep Check(std::function<void(TWupdate&)> check) {
  // A step that only inspects the window and never touches the screen.
  return [check](TWupdate& w, THeadlessScreen&) { check(w); };
}

TStep Wait(int64_t ms) {
  // Passes the milliseconds to the screen's Advance, so timers such as the caption clock can fire
  // between steps.
  return [ms](TWupdate&, THeadlessScreen& s) { s.Advance(ms); };
}

}  // namespace

TEST_F(WupdateTest, ValidSettingsOpenTheProgramFolderAfterOneStartNotice) {
  bool checked = false;
  RunProgram({
      Check([&](TWupdate& w) {
        EXPECT_EQ(w.Lheader->Caption(), TextOf("updatemodeselectpathex"));
        EXPECT_EQ(w.Bafslut->Caption(), TextOf("Afslut"));
        EXPECT_EQ(w.Bupdate->Caption(), TextOf("updatemodeupdate"));
        // ProgramFolder ends in a separator, while the directory list holds the same folder
        // without one.
        EXPECT_EQ(ProgramFolder, KitFolder());
        EXPECT_EQ(w.DirectoryListBox1->Directory(), kit_.string());
        EXPECT_EQ(w.DriveComboBox1->Drive(), DriveOfPath(KitFolder(), ReadDrives()));
        EXPECT_EQ(w.ActiveControl(), w.DirectoryListBox1);
        // The fixture's settings give FCount=2, so both F1 and F2 are listed.
        ASSERT_EQ(w.LanguageFilesList()->Count(), 2);
        EXPECT_EQ((*w.LanguageFilesList())[0], "texts.lan");
        EXPECT_EQ(w.LanguageNameText(), "Dansk");
        checked = true;
      }),
      Wait(150),
      Check([&](TWupdate& w) {
        // The caption is read between two clock readings, and either may match, so a second that
        // ticks over mid-read does not fail the test. Three blanks separate the language from the
        // time.
        std::string before = CurrentLongTimeString();
        std::string caption = w.Caption();
        std::string after = CurrentLongTimeString();
        EXPECT_TRUE(caption == "Orvalet: Dansk   " + before || caption == "Orvalet: Dansk   " + after) << caption;
      }),
      Wait(500),
      Press(VK_ESCAPE),
  });
  EXPECT_TRUE(checked);
  EXPECT_TRUE(ended_);
  // boxes_ records each box once, so a count of one means the notice appeared a single time.
  ASSERT_EQ(boxes_.size(), 1u) << "the start notice comes once";
  EXPECT_EQ(boxes_[0].Caption, "Orvalet");
  EXPECT_EQ(boxes_[0].Text, TextOf("updatemodemessageexenotrunningandlocal"));
}

// The caption clock changes only the window's title: while the program waits it hands the screen
// no picture at all.
TEST_F(WupdateTest, TheCaptionClockPaintsNothing) {
  // -1 marks that the step reading Presents never ran.
  int presents = -1;
  std::string caption;
  RunProgram({
      Wait(1500),
      [&](TWupdate& w, THeadlessScreen& s) {
        presents = s.Window(w.Handle())->Presents;
        caption = w.Caption();
      },
      // The clock shows the wall clock's time: a real second passes before the next tick.
      [](TWupdate&, THeadlessScreen& s) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        s.Advance(1000);
      },
      Wait(1000),
      [&](TWupdate& w, THeadlessScreen& s) {
        EXPECT_NE(w.Caption(), caption) << "the clock ticked";
        EXPECT_EQ(s.Window(w.Handle())->Title, w.Caption());
        // An unchanged Presents count after the tick means the title changed without any picture
        // being handed to the screen.
        EXPECT_EQ(s.Window(w.Handle())->Presents, presents);
        EXPECT_FALSE(w.PaintPending());
      },
      Press(VK_ESCAPE),
  });
  EXPECT_TRUE(ended_);
}

TEST_F(WupdateTest, CaptionWithoutLanguageHasFourBlanks) {
  // These settings have no Language key. The regex demands exactly four blanks after "Orvalet:",
  // followed by a non-blank.
  Write("orvalet.ini", "[Modul]\nFCount=1\nF1=texts.lan\n");
  RunProgram({Wait(150), Check([](TWupdate& w) {
                EXPECT_TRUE(std::regex_match(w.Caption(), std::regex("Orvalet:    [^ ].*"))) << w.Caption();
              }),
              Press(VK_ESCAPE)});
  EXPECT_TRUE(ended_);
}

TEST_F(WupdateTest, InvalidSettingsEndTheProgramAfterTheirMessage) {
  struct TCase {
    const char* name;
    const char* ini;  // null: no settings file
  };
  // Three ways to fail the check: no file, a count of zero, and a listed file that is absent from
  // the kit.
  for (const TCase& c : {TCase{"missing file", nullptr}, TCase{"FCount 0", "[Modul]\nFCount=0\n"},
                         TCase{"listed file absent", "[Modul]\nFCount=2\nF1=texts.lan\nF2=gone.lan\n"}}) {
    SCOPED_TRACE(c.name);
    // boxes_ and lastBox_ belong to the fixture and outlive a run, so each case starts them
    // afresh.
    boxes_.clear();
    lastBox_ = 0;
    fs::remove(kit_ / "orvalet.ini");
    if (c.ini) Write("orvalet.ini", c.ini);
    // No steps are given: the program must end by itself once its message is answered, or the idle
    // counter reports a failure.
    RunProgram({});
    EXPECT_TRUE(ended_);
    ASSERT_EQ(boxes_.size(), 1u) << "only the settings message, no start notice";
    EXPECT_EQ(boxes_[0].Caption, "Orvalet");
    EXPECT_EQ(boxes_[0].Text, TextOf("updatemodemessageerrorupdatesettings"));
  }
}

TEST_F(WupdateTest, AltF4AndF1AndF12AreSwallowedOrShowNothing) {
  bool stillRunning = false;
  // Wait(200) gives any reaction to these keys time to appear before the check runs.
  RunProgram({Press(VK_F4, ssAlt), Press(VK_F1), Press(VK_F1, ssShift), Press(VK_F12), Wait(200),
              Check([&](TWupdate&) { stillRunning = !Application->Terminated(); }), Press(VK_ESCAPE)});
  EXPECT_TRUE(stillRunning);
  // The single box is the start notice.
  EXPECT_EQ(boxes_.size(), 1u) << "no message beyond the start notice";
}

TEST_F(WupdateTest, EscapeEndsTheProgramFromEveryControl) {
  for (const char* name : {"DriveComboBox1", "DirectoryListBox1", "Bupdate", "Bafslut"}) {
    SCOPED_TRACE(name);
    boxes_.clear();
    lastBox_ = 0;
    RunProgram({[name](TWupdate& w, THeadlessScreen&) {
                  // The step fails early if the named control did not take the focus, so Escape is
                  // really pressed from that control.
                  dynamic_cast<TWinControl*>(w.FindComponent(name))->SetFocus();
                  ASSERT_EQ(w.ActiveControl()->Name(), name);
                },
                Press(VK_ESCAPE)});
    EXPECT_TRUE(ended_);
  }
}

TEST_F(WupdateTest, ExitButtonEndsTheProgram) {
  RunProgram({[](TWupdate& w, THeadlessScreen& s) {
    TRect r = w.Bafslut->FormRect();
    // Clicks 10 pixels inside the button's corner, in the window's coordinates.
    s.Click(w.Handle(), r.Left + 10, r.Top + 10);
  }});
  EXPECT_TRUE(ended_);
}

TEST_F(WupdateTest, TheWindowOffersOnlyMove) {
  RunProgram({[](TWupdate& w, THeadlessScreen& s) {
                const auto* win = s.Window(w.Handle());
                ASSERT_NE(win, nullptr);
                EXPECT_TRUE(win->Actions.Move);
                EXPECT_FALSE(win->Actions.Close);
                EXPECT_FALSE(win->Actions.Minimize);
                EXPECT_FALSE(win->Actions.Maximize);
                EXPECT_EQ(win->Params.ClientWidth, 421);
                EXPECT_EQ(win->Params.ClientHeight, 460);
                ASSERT_EQ(w.SystemMenu().size(), 1u);
                EXPECT_EQ(w.SystemMenu()[0], SC_MOVE);
                // A window manager's close request changes nothing.
                TScreenEvent close;
                close.Kind = TScreenEventKind::CloseRequest;
                close.Window = w.Handle();
                // The close request is queued as if from the window manager; the check after
                // Wait(200) shows the program is still running.
                s.Queue(close);
              },
              Wait(200), Check([](TWupdate&) { EXPECT_FALSE(Application->Terminated()); }), Press(VK_ESCAPE)});
  EXPECT_TRUE(ended_);
}

// The window still shows one message, and standard error and the log name every bad entry.
TEST_F(WupdateTest, InvalidSettingsAreNamedOnStandardErrorAndInTheLog) {
  // FCount=3 with only F1 and F2 given leaves F3 missing, and "../" takes F2 outside the folder.
  // Both problems are reported, F2 first.
  Write("orvalet.ini", "[Modul]\nFCount=3\nF1=texts.lan\nF2=../help.txt\nLanguage=Dansk\n");
  ::testing::internal::CaptureStderr();
  RunProgram({});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].Text, TextOf("updatemodemessageerrorupdatesettings"));
  EXPECT_EQ(err,
            "orvalet: F2 leads out of the program's folder: '../help.txt'\n"
            "orvalet: F3 is missing\n");
  const std::string log = RunLog();
  EXPECT_NE(log.find("settings check\nfolder: " + KitFolder() + "\nlanguage: Dansk\n"
                     "outcome: the settings fail the check\n"
                     "reason: F2 leads out of the program's folder: '../help.txt'\n"
                     "reason: F3 is missing\n"),
            std::string::npos)
      << log;
}
