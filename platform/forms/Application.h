// TApplication: the program's application object with its message loop, timers, the help request
// and the modal message box.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Form.h"
#include "platform/screen/Screen.h"

class TTimer;

class TApplication {
 public:
  explicit TApplication(IScreen* screen);
  ~TApplication();

  void Initialize() {}
  std::string Title;
  // The full file name of the running program; the program start sets it.
  std::string ExeName;
  IScreen& Screen() { return *screen_; }

  // Creates a form owned by the application; the first one becomes the main form.
  template <class F>
  F* CreateForm() {
    auto* f = new F(nullptr);
    forms_.emplace_back(f);
    if (!mainForm_) mainForm_ = f;
    return f;
  }
  void AdoptForm(TForm* form);  // a form created elsewhere, owned from now on
  TForm* MainForm() const { return mainForm_; }
  TForm* ActiveForm() const { return activeForm_; }
  void SetActiveForm(TForm* form);

  // Shows the main form and dispatches events until Terminate; then frees the forms.
  void Run();
  // Asks the loop to stop when control returns to it; modal loops that run now or start later end.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Dispatches what is waiting, without waiting for more.
  void ProcessMessages();
  // Waits for one event (or the next timer) and dispatches it, then paints what became invalid.
  void HandleMessage();

  // Shows help for a context number; with no help file nothing is shown. Returns whether help was shown.
  bool HelpContext(int context);

  // The modal message box: caption, text, an OK button and no icon; returns when it is closed.
  void MessageBox(const std::string& text, const std::string& caption);
  // The form that takes input while a modal loop runs (null when none).
  TForm* ModalForm() const { return modalForm_; }

  // Timers register themselves.
  void AddTimer(TTimer* t);
  void RemoveTimer(TTimer* t);

  TForm* FormOfWindow(TWindowHandle w) const;
  void FormDestroyed(TForm* form);
  void PaintAll();

 private:
  void Dispatch(const TScreenEvent& e);
  void FireDueTimers();
  int64_t NextTimerDue() const;
  void FreeForms();

  IScreen* screen_;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::vector<TForm*> liveForms_;
  TForm* mainForm_ = nullptr;
  TForm* activeForm_ = nullptr;
  TForm* modalForm_ = nullptr;
  std::vector<TTimer*> timers_;
  std::vector<uint16_t> swallowKeyUps_;  // keys that closed a modal box and are still held
  bool terminated_ = false;
};

extern TApplication* Application;
