// orvalet_startprobe: starts a program on the X server of $DISPLAY and measures the time from its
// start to the mapping of its first top-level window whose name begins with PREFIX (the window
// shows its first frame as it maps), then its peak memory (VmHWM) while it keeps running for a
// while; then it ends the program.
//
//   orvalet_startprobe [--settle MS] [--timeout MS] PREFIX PROGRAM [ARGUMENTS...]
//
// Prints "start_ms=<milliseconds> peak_kib=<KiB>" and exits with 0; on a failure, says why and
// exits with 1.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A window may be gone by the time its name is asked for.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string WindowName(Display* dpy, Window w) {
  std::string name;
  const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data) {
    if (type == utf8 && format == 8) name.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  if (name.empty()) {
    char* plain = nullptr;
    if (XFetchName(dpy, w, &plain) && plain) {
      name = plain;
      XFree(plain);
    }
  }
  return name;
}

// The process's peak resident set so far, in KiB (0 when it cannot be read).
long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

void Stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int Usage() {
  std::fprintf(stderr, "usage: orvalet_startprobe [--settle MS] [--timeout MS] PREFIX PROGRAM [ARGUMENTS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int settleMs = 1000, timeoutMs = 20000, i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (std::strcmp(argv[i], "--settle") == 0)
      settleMs = std::atoi(argv[i + 1]);
    else if (std::strcmp(argv[i], "--timeout") == 0)
      timeoutMs = std::atoi(argv[i + 1]);
    else
      return Usage();
  }
  if (argc - i < 2) return Usage();
  const std::string prefix = argv[i];
  char** program = argv + i + 1;

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "orvalet_startprobe: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  fcntl(ConnectionNumber(dpy), F_SETFD, FD_CLOEXEC);

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    // The program's own messages (xmessage's font warnings, say) are not the probe's output.
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    execvp(program[0], program);
    _exit(127);
  }

  double shown = -1;
  while (shown < 0) {
    while (shown < 0 && XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify && !e.xmap.override_redirect && WindowName(dpy, e.xmap.window).rfind(prefix, 0) == 0)
        shown = NowMs();
    }
    if (shown >= 0) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "orvalet_startprobe: %s ended before its window appeared\n", program[0]);
      return 1;
    }
    const double left = start + timeoutMs - NowMs();
    if (left <= 0) {
      std::fprintf(stderr, "orvalet_startprobe: no window named %s... within %d ms\n", prefix.c_str(), timeoutMs);
      Stop(pid);
      return 1;
    }
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left < 10 ? left + 1 : 10));
  }

  // The peak so far, and what running on for a while adds (a first message box, timer ticks).
  long peak = PeakKib(pid);
  for (const double until = NowMs() + settleMs; NowMs() < until;) {
    usleep(20000);
    XSync(dpy, True);  // keep the event queue from growing
    peak = std::max(peak, PeakKib(pid));
  }
  Stop(pid);
  XCloseDisplay(dpy);
  std::printf("start_ms=%.1f peak_kib=%ld\n", shown - start, peak);
  return 0;
}
