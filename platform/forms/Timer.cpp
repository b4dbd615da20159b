/*
 * Each timer registers with Application when one exists and keeps its next due time on the
 * screen's clock. Rearm sets that time to now plus Interval. Fire, enabling and a new interval
 * each rearm it.
 */
#include "platform/forms/Timer.h"

#include "platform/forms/Application.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  if (Application) {
    Application->AddTimer(this);
    Rearm();
  }
}

TTimer::~TTimer() {
  if (Application) Application->RemoveTimer(this);
}

void TTimer::Rearm() {
  if (Application) due_ = Application->Screen().Now() + interval_;
}

void TTimer::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  // Disabling leaves due_ as it was; enabling counts a full interval from now.
  if (v) Rearm();
}

void TTimer::SetInterval(unsigned ms) {
  if (interval_ == ms) return;
  interval_ = ms;
  Rearm();
}

void TTimer::Fire() {
  // The due time counts from when Fire runs, not from the previous due time. It is set before
  // OnTimer runs, so a handler may change it.
  Rearm();
  OnTimer(this);
}

const TClassInfo& TTimer::ClassInfo() const {
  static const TClassInfo info{
      "TTimer", [](TComponent* owner) -> TComponent* { return new TTimer(owner); },
      TPropertyList{
          NameProp(),
          TagProp(),
          OrdProp<TTimer>(
              "Enabled", TPropType::Boolean, [](TTimer& t) { return t.Enabled(); },
              [](TTimer& t, int64_t v) { t.SetEnabled(v != 0); }, 1),
          OrdProp<TTimer>(
              "Interval", TPropType::Integer, [](TTimer& t) { return t.Interval(); },
              [](TTimer& t, int64_t v) { t.SetInterval(static_cast<unsigned>(v)); }, 1000),
          EventProp("OnTimer", &TTimer::OnTimer),
      }};
  return info;
}
