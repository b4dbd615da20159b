/*
 * The constructor blocks SIGTERM, SIGINT and SIGHUP and saves the old mask; the destructor
 * restores that mask only when the block succeeded.
 */
#include "platform/system/SignalHold.h"

#include <pthread.h>

TSignalHold::TSignalHold() {
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGHUP);
  held_ = pthread_sigmask(SIG_BLOCK, &ending, &previous_) == 0;
}

TSignalHold::~TSignalHold() {
  if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}
