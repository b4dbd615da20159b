// TTimer: fires OnTimer every Interval milliseconds while Enabled, from the application's loop.
#pragma once
#include "platform/forms/Control.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  TNotifyEvent OnTimer;

  int64_t Due() const { return due_; }  // on the screen's clock; meaningful while armed
  bool Armed() const { return enabled_ && interval_ > 0 && OnTimer; }
  void Fire();

  const TClassInfo& ClassInfo() const override;

 private:
  void Rearm();
  bool enabled_ = true;
  unsigned interval_ = 1000;
  int64_t due_ = 0;
};
