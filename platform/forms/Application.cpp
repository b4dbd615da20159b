#include "platform/forms/Application.h"

#include <algorithm>

#include "platform/forms/MessageBox.h"
#include "platform/forms/Timer.h"

TApplication* Application = nullptr;

TApplication::TApplication(IScreen* screen) : screen_(screen) { Application = this; }

TApplication::~TApplication() {
  FreeForms();
  if (Application == this) Application = nullptr;
}

void TApplication::AdoptForm(TForm* form) {
  forms_.emplace_back(form);
  if (!mainForm_) mainForm_ = form;
}

void TApplication::FreeForms() {
  // The main form goes last, as the platform frees forms in reverse order of creation.
  while (!forms_.empty()) {
    std::unique_ptr<TForm> f = std::move(forms_.back());
    forms_.pop_back();
    f->OnDestroy(f.get());
    f.reset();
  }
  mainForm_ = nullptr;
  activeForm_ = nullptr;
}

void TApplication::FormDestroyed(TForm* form) {
  if (activeForm_ == form) activeForm_ = nullptr;
  if (modalForm_ == form) modalForm_ = nullptr;
  if (mainForm_ == form) mainForm_ = nullptr;
}

void TApplication::SetActiveForm(TForm* form) {
  if (activeForm_ == form) return;
  if (activeForm_) activeForm_->Deactivate();
  activeForm_ = form;
  if (form) form->Activate();
}

TForm* TApplication::FormOfWindow(TWindowHandle w) const {
  if (w == 0) return nullptr;
  if (modalForm_ && modalForm_->Handle() == w) return modalForm_;
  for (const auto& f : forms_)
    if (f->Handle() == w) return f.get();
  return nullptr;
}

void TApplication::AddTimer(TTimer* t) { timers_.push_back(t); }

void TApplication::RemoveTimer(TTimer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

int64_t TApplication::NextTimerDue() const {
  int64_t due = -1;
  for (TTimer* t : timers_)
    if (t->Armed() && (due < 0 || t->Due() < due)) due = t->Due();
  return due;
}

void TApplication::FireDueTimers() {
  int64_t now = screen_->Now();
  // A handler may start a modal loop or change the timer list; look again after each one.
  for (bool fired = true; fired && !terminated_;) {
    fired = false;
    for (TTimer* t : timers_) {
      if (t->Armed() && t->Due() <= now) {
        t->Fire();
        fired = true;
        break;
      }
    }
  }
}

void TApplication::PaintAll() {
  if (modalForm_) modalForm_->PaintPendingNow();
  for (const auto& f : forms_) f->PaintPendingNow();
}

void TApplication::Dispatch(const TScreenEvent& e) {
  TForm* form = FormOfWindow(e.Window);
  if (!form) return;
  bool input = e.Kind == TScreenEventKind::MouseDown || e.Kind == TScreenEventKind::MouseUp ||
               e.Kind == TScreenEventKind::MouseMove || e.Kind == TScreenEventKind::MouseWheel ||
               e.Kind == TScreenEventKind::KeyDown ||
               e.Kind == TScreenEventKind::KeyUp || e.Kind == TScreenEventKind::CloseRequest;
  // While a modal box is open, nothing else of the program's windows takes input.
  if (input && modalForm_ && form != modalForm_) return;
  if (e.Kind == TScreenEventKind::KeyDown || e.Kind == TScreenEventKind::KeyUp) {
    // A key whose press closed a modal box reaches no other window while it is held: its
    // auto-repeats and its release are dropped. A fresh press of it means that its release went
    // to a window that is gone, and is handled as usual.
    auto it = std::find(swallowKeyUps_.begin(), swallowKeyUps_.end(), e.Key);
    if (it != swallowKeyUps_.end()) {
      if (e.Kind == TScreenEventKind::KeyUp) {
        swallowKeyUps_.erase(it);
        return;
      }
      if (e.Repeat) return;
      swallowKeyUps_.erase(it);
    }
  }
  form->HandleScreenEvent(e);
}

void TApplication::HandleMessage() {
  PaintAll();
  if (terminated_) return;
  int64_t due = NextTimerDue();
  int64_t timeout = due < 0 ? -1 : std::max<int64_t>(0, due - screen_->Now());
  TScreenEvent e;
  if (screen_->NextEvent(e, timeout)) Dispatch(e);
  FireDueTimers();
  PaintAll();
}

void TApplication::ProcessMessages() {
  TScreenEvent e;
  while (!terminated_ && screen_->NextEvent(e, 0)) Dispatch(e);
  FireDueTimers();
  PaintAll();
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  while (!terminated_) HandleMessage();
  FreeForms();
}

bool TApplication::HelpContext(int context) {
  (void)context;
  // Help is shown from a help file; the platform has no help viewer and the program names no file,
  // so a request shows nothing.
  return false;
}

void TApplication::MessageBox(const std::string& text, const std::string& caption) {
  if (terminated_) return;
  auto box = std::make_unique<TMessageBoxForm>(text, caption);
  TForm* previous = modalForm_;
  TForm* owner = activeForm_;
  modalForm_ = box.get();
  box->Show();
  // Keys pressed since the box opened. A key that was already down (the Enter or Space that ran
  // the command showing the box) repeats into the box while it is held; its repeats must not
  // close the box before anyone has read it, so only a fresh press counts.
  std::vector<uint16_t> pressedInBox;
  while (!box->Closed() && !terminated_) {
    TScreenEvent e;
    PaintAll();
    int64_t due = NextTimerDue();
    int64_t timeout = due < 0 ? -1 : std::max<int64_t>(0, due - screen_->Now());
    if (screen_->NextEvent(e, timeout)) {
      bool keyDownToBox = e.Kind == TScreenEventKind::KeyDown && FormOfWindow(e.Window) == box.get();
      bool heldFromBefore = keyDownToBox && e.Repeat &&
                            std::find(pressedInBox.begin(), pressedInBox.end(), e.Key) == pressedInBox.end();
      if (keyDownToBox && !e.Repeat) pressedInBox.push_back(e.Key);
      if (!heldFromBefore) Dispatch(e);
      if (keyDownToBox && box->Closed()) swallowKeyUps_.push_back(e.Key);
    }
    FireDueTimers();
  }
  box.reset();
  modalForm_ = previous;
  // The focus goes back to the window that was active; this is no new activation.
  TForm* back = previous ? previous : owner;
  if (back && back->HasWindow()) screen_->SetFocus(back->Handle());
  PaintAll();
}
