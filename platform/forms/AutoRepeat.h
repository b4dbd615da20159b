// The repeat of a held mouse button on a scroll bar's arrow or track: the first repeat after a
// short delay, then steadily, as desktop scroll bars do, until the button is released.
#pragma once
#include <functional>
#include <memory>

class TTimer;

class TAutoRepeat {
 public:
  static constexpr unsigned kDelayMs = 400;     // from the press to the first repeat
  static constexpr unsigned kIntervalMs = 50;   // between repeats after that

  TAutoRepeat();
  ~TAutoRepeat();
  TAutoRepeat(const TAutoRepeat&) = delete;
  TAutoRepeat& operator=(const TAutoRepeat&) = delete;

  // Runs step after kDelayMs and then every kIntervalMs on the application's timers, until Stop.
  // Without an application nothing repeats.
  void Start(std::function<void()> step);
  void Stop();
  bool Running() const;

 private:
  std::unique_ptr<TTimer> timer_;
  std::function<void()> step_;
};
