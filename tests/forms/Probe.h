// A windowed control that writes every hook, notification and event it sees to a shared log, and
// a form on the headless screen to put probes on.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/forms/MessageBox.h"
#include "platform/screen/headless/HeadlessScreen.h"

using TLog = std::vector<std::string>;

// Any button other than left or right is logged as "M".
inline std::string MouseName(TMouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; }

class TProbe : public TCustomControl {
 public:
  // Each logged entry starts with this name; the log is owned by the caller and must outlive the
  // probe.
  TProbe(TComponent* owner, const std::string& name, TLog* log) : TCustomControl(owner), log_(log) {
    SetName(name);
    SetTabStop(true);
  }
  intptr_t DlgCode = 0;  // the keys the probe claims for itself
  // Counts every Paint call, including those that draw nothing because Fill is empty.
  int Paints = 0;
  std::optional<TColor> Fill;  // what the probe paints over its client area, if anything

  intptr_t GetDlgCode() override { return DlgCode; }
  void Paint() override {
    ++Paints;
    if (!Fill) return;
    Canvas().Brush.SetColor(*Fill);
    Canvas().FillRect(ClientRect());
  }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    // "double" comes from ssDouble in the shift state. "marked" reflects csClicked in ControlState
    // at that moment. Every handler logs first and then calls the base, so normal handling still
    // runs.
    Log("down " + MouseName(b) + ((s & ssDouble) ? " double" : "") + Marked() + At(x, y));
    TCustomControl::MouseDown(b, s, x, y);
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    Log("up " + MouseName(b) + Marked() + At(x, y));
    TCustomControl::MouseUp(b, s, x, y);
  }
  void Click() override {
    Log("click" + Marked());
    TCustomControl::Click();
  }
  void DblClick() override {
    Log("dblclick");
    TCustomControl::DblClick();
  }
  void KeyDown(uint16_t& key, TShiftState shift) override {
    Log("key " + std::to_string(key));
    TCustomControl::KeyDown(key, shift);
  }
  void KeyUp(uint16_t& key, TShiftState shift) override {
    Log("keyup " + std::to_string(key));
    TCustomControl::KeyUp(key, shift);
  }
  void KeyPress(char& key) override {
    // The cast makes bytes above 127 log as 128..255 instead of negative numbers.
    Log("char " + std::to_string(static_cast<unsigned char>(key)));
    TCustomControl::KeyPress(key);
  }
  // Only these four message kinds are logged; every message still goes on to the base WndProc.
  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case CN_KEYDOWN: Log("cn " + std::to_string(m.WParam)); break;
      case CM_ENTER: Log("enter"); break;
      case CM_EXIT: Log("exit"); break;
      case CM_DIALOGKEY: Log("dialogkey " + std::to_string(m.WParam)); break;
      default: break;
    }
    TCustomControl::WndProc(m);
  }
  const TClassInfo& ClassInfo() const override {
    static const TClassInfo info{"TProbe", nullptr, {}};
    return info;
  }

 private:
  void Log(const std::string& what) { log_->push_back(Name() + " " + what); }
  std::string Marked() const { return (ControlState & csClicked) ? " marked" : ""; }
  static std::string At(int x, int y) { return " " + std::to_string(x) + "," + std::to_string(y); }
  TLog* log_;
};

// A shown form with key preview logged, and probes added on demand.
class TFormHarness {
 public:
  // The form has no owner and is handed to the application with AdoptForm. Its OnKeyDown logs the
  // key and then zeroes it when it equals formSwallows; the default 0xFFFF matches no key the
  // tests send.
  TFormHarness() {
    form = new TForm(nullptr);
    form->SetName("Form");
    app.AdoptForm(form);
    form->SetClientSize(300, 200);
    form->OnKeyDown.Fn = [this](TObject*, uint16_t& key, TShiftState) {
      log.push_back("form key " + std::to_string(key));
      if (key == formSwallows) key = 0;
    };
    form->OnKeyPress.Fn = [this](TObject*, char& ch) {
      log.push_back("form char " + std::to_string(static_cast<unsigned char>(ch)));
    };
    form->OnActivate.Fn = [this](TObject*) { log.push_back("form activate"); };
  }

  // The probe's owner is the form even when another parent is given. Its default size is 40 by 20.
  TProbe* Add(const std::string& name, int x, int y, int w = 40, int h = 20, TWinControl* parent = nullptr) {
    auto* p = new TProbe(form, name, &log);
    p->SetParent(parent ? parent : form);
    p->SetBounds(x, y, w, h);
    return p;
  }
  void Show() {
    form->Show();
    app.ProcessMessages();
    // Clearing after processing drops what showing produced, such as "form activate", so tests see
    // only their own events.
    log.clear();
  }
  void Run() { app.ProcessMessages(); }
  TWindowHandle Window() const { return form->Handle(); }
  void Down(int x, int y, TMouseButton b = mbLeft) { screen.MouseDown(Window(), x, y, b); }
  void Up(int x, int y, TMouseButton b = mbLeft) { screen.MouseUp(Window(), x, y, b); }
  // Queues both the press and the release, with the character the headless screen derives from the
  // key; nothing is handled until Run or another message pump.
  void Key(uint16_t key, TShiftState shift = 0, bool repeat = false) {
    screen.KeyDown(Window(), key, shift, THeadlessScreen::CharOfKey(key, shift), repeat);
    screen.KeyUp(Window(), key, shift);
  }
  // Hands over the entries and leaves the log empty.
  TLog Take() {
    TLog out;
    out.swap(log);
    return out;
  }

  // screen must stay declared before app: members are built in declaration order, and app is built
  // with &screen.
  THeadlessScreen screen;
  TApplication app{&screen};
  TForm* form;
  TLog log;
  uint16_t formSwallows = 0xFFFF;  // a key the form's OnKeyDown sets to 0
};
