// Runs the program's main window on the headless screen from a kit laid out in a temporary folder,
// with a script that plays the user: each idle moment answers an open message box (recording its
// caption and text) or runs the next step.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Pcommon.h"
#include "app/Pupdate.h"
#include "app/PupdateLog.h"
#include "platform/system/FileOps.h"
#include "controls/Register.h"
#include "platform/forms/Application.h"
#include "platform/forms/StandardClasses.h"
#include "platform/screen/headless/HeadlessScreen.h"

namespace fs = std::filesystem;

// Texts of the test's language library: "text of <key>" from entry 1.
inline const char* TestEntry1(const char* key) {
  static std::map<std::string, std::string> texts;
  auto& t = texts[key];
  if (t.empty()) t = std::string("text of ") + key;
  return t.c_str();
}
inline const char* TestEntry2(const char*) { return nullptr; }
inline std::string TextOf(const std::string& key) { return "text of " + key; }

struct TBox {
  std::string Caption;
  std::string Text;
};

using TStep = std::function<void(TWupdate&, THeadlessScreen&)>;

class WupdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterStandardClasses();
    RegisterGXControls();
    SetTextEntries(&TestEntry1, &TestEntry2);
    kit_ = fs::temp_directory_path() / ("orvalet-window-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(kit_);
    fs::create_directories(kit_ / "Celdo");
    // The log of runs goes to a state folder of the test's own, beside the kit.
    state_ = kit_.string() + "-state";
    fs::remove_all(state_);
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
    Write("orvalet", "program");
    Write("orvalet.ini", "[Modul]\nFCount=2\nF1=texts.lan\nF2=help.txt\nLanguage=Dansk\n");
    Write("texts.lan", "new texts");
    Write("help.txt", "new help");
    Write("Celdo/celdo.exe", "suite program");
    Write("Celdo/texts.lan", "old texts");
  }
  void TearDown() override {
    SetTextEntries(nullptr, nullptr);
    std::error_code ec;
    fs::remove_all(kit_, ec);
    fs::remove_all(state_, ec);
    ::unsetenv("XDG_STATE_HOME");
  }

  void Write(const std::string& name, const std::string& content) {
    std::ofstream(kit_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(kit_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string KitFolder() const { return kit_.string() + "/"; }
  // The log of runs the program wrote in the test's state folder.
  std::string RunLog() {
    std::ifstream in(state_ / "orvalet" / "orvalet.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Starts the program and plays the steps; a message box is answered with its answer key (Enter
  // unless a step sets another) whenever one is open. Returns when the program has ended.
  void RunProgram(std::vector<TStep> steps) {
    THeadlessScreen screen;
    TApplication app(&screen);
    app.Title = "Orvalet";
    app.ExeName = KitFolder() + "orvalet";
    size_t next = 0;
    int idleWithoutSteps = 0;
    screen.OnIdle = [&](THeadlessScreen& s) {
      if (TWindowHandle d = s.Dialog()) {
        const auto* w = s.Window(d);
        if (boxes_.empty() || lastBox_ != d) boxes_.push_back({w->Title, w->Params.Text});
        lastBox_ = d;
        s.KeyDown(d, answerKey_, 0, THeadlessScreen::CharOfKey(answerKey_, 0));
        s.KeyUp(d, answerKey_);
        return;
      }
      if (next < steps.size()) {
        steps[next++](*Wupdate, s);
        return;
      }
      // Nothing left to do: the program should have ended by now.
      if (++idleWithoutSteps > 50) {
        ADD_FAILURE() << "the program did not end";
        app.Terminate();
      }
    };
    {
      // As the program's start does: unfinished runs are rolled back before the window shows.
      TDiskFileOps ops;
      RecoverRunsAtStart(ops, OrvaletStateFolder());
    }
    app.CreateForm<TWupdate>();
    app.Run();
    ended_ = app.Terminated();
  }

  fs::path kit_;
  fs::path state_;
  std::vector<TBox> boxes_;
  TWindowHandle lastBox_ = 0;
  uint16_t answerKey_ = VK_RETURN;
  bool ended_ = false;
};
