// The repeat of a held scroll bar part, on a timer of the application's loop.
#include "platform/forms/AutoRepeat.h"

#include "platform/forms/Application.h"
#include "platform/forms/Timer.h"

TAutoRepeat::TAutoRepeat() = default;
TAutoRepeat::~TAutoRepeat() = default;

void TAutoRepeat::Start(std::function<void()> step) {
  if (!Application) return;
  step_ = std::move(step);
  if (!timer_) {
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetEnabled(false);
    timer_->OnTimer.Fn = [this](TObject*) {
      timer_->SetInterval(kIntervalMs);
      if (step_) step_();
    };
  }
  timer_->SetInterval(kDelayMs);
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);
}

void TAutoRepeat::Stop() {
  if (timer_) timer_->SetEnabled(false);
  step_ = nullptr;
}

bool TAutoRepeat::Running() const { return timer_ && timer_->Enabled(); }
