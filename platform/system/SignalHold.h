// Holding the signals that end a program (SIGTERM, SIGINT, SIGHUP) while a piece of work must
// not be cut short: they stay pending while a TSignalHold lives and act as usual once it is gone.
#pragma once
#include <signal.h>

class TSignalHold {
 public:
  // Blocks the three signals for the calling thread (the program's only one).
  TSignalHold();
  // Restores the signal mask as it was; a signal that arrived meanwhile is delivered now.
  ~TSignalHold();
  TSignalHold(const TSignalHold&) = delete;
  TSignalHold& operator=(const TSignalHold&) = delete;

 private:
  sigset_t previous_;
  bool held_ = false;
};
