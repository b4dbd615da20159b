// The X11 screen in a real X server: pictures reach the window and survive exposure, the window
// manager's properties follow the window, and the server's input comes back as screen events.
// Needs a display without a window manager (x11_smoke.sh starts its own Xvfb) and, for the input
// tests, xdotool; the e2e helpers are found in $E2E_BIN.
//
// The tests run beside other work on a busy machine: waits for something that must happen poll
// until it does, with generous limits (kWait), and only waits for something that must NOT happen
// are short.
#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/screen/x11/X11Screen.h"

// Xlib's macros of the same names hide these event kinds (and gtest's None) once its headers are
// in, so they come last.
namespace {
constexpr TScreenEventKind kExposeKind = TScreenEventKind::Expose;
constexpr TScreenEventKind kFocusInKind = TScreenEventKind::FocusIn;
constexpr TScreenEventKind kFocusOutKind = TScreenEventKind::FocusOut;
}  // namespace

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kind = TScreenEventKind;

// How long to wait at most for something that must come.
constexpr int kWait = 15000;

std::string Helper(const char* name) {
  const char* dir = std::getenv("E2E_BIN");
  return dir ? std::string(dir) + "/" + name : std::string();
}

int Shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A picture in which every pixel differs from its neighbours.
void PaintPattern(TBitmap& bmp, int w, int h, uint32_t seed) {
  bmp.SetSize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bmp.Scanline(y)[x] = ((x * 7 + seed) & 0xFF) << 16 | ((y * 5 + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF);
}

class X11ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    screen_ = CreateX11Screen(error);
    ASSERT_TRUE(screen_) << error;
    probe_ = XOpenDisplay(nullptr);
    ASSERT_TRUE(probe_);
  }

  void TearDown() override {
    screen_.reset();
    if (probe_) {
      SetAutoRepeat(true);
      XCloseDisplay(probe_);
    }
  }

  // The server's auto-repeat, on or off, with its delay and interval. It is the server's and
  // outlasts the test, so each test that types sets what it relies on (TearDown puts back the
  // usual 660 and 40 ms).
  void SetAutoRepeat(bool on, unsigned delayMs = 660, unsigned intervalMs = 40) {
    if (on)
      XAutoRepeatOn(probe_);
    else
      XAutoRepeatOff(probe_);
    XkbSetAutoRepeatRate(probe_, XkbUseCoreKbd, delayMs, intervalMs);
    XSync(probe_, False);
  }

  TWindowParams Params(int w, int h, int left = 40, int top = 50) {
    TWindowParams p;
    p.Title = "smoke";
    p.ClientWidth = w;
    p.ClientHeight = h;
    p.Left = left;
    p.Top = top;
    return p;
  }

  // Creates, shows and focuses a window, and waits until the server shows it.
  TWindowHandle Open(const TWindowParams& params) {
    TWindowHandle w = screen_->CreateWindow(params);
    screen_->ShowWindow(w, true);
    screen_->SetFocus(w);
    Until([&] { return Viewable(w); });
    EXPECT_TRUE(Viewable(w));
    return w;
  }

  bool Viewable(TWindowHandle w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(probe_, w, &a) && a.map_state == IsViewable;
  }

  // Pumps the screen's events until done() or kWait; true when done.
  bool Until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWait);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Pump(10);
    }
    return true;
  }

  // Reads the screen's events until none has come for quietMs, and drops them.
  void Drain(int quietMs = 200) {
    TScreenEvent e;
    while (screen_->NextEvent(e, quietMs)) {
    }
    pending_.clear();
  }

  // Reads the screen's events for a while, keeping them for Await and Collect.
  void Pump(int ms) {
    TScreenEvent e;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (screen_->NextEvent(e, std::max<int64_t>(0, left.count()))) pending_.push_back(e);
    }
  }

  // The first event that matches, dropping those before it; nothing after the timeout.
  std::optional<TScreenEvent> Await(const std::function<bool(const TScreenEvent&)>& match, int timeoutMs = kWait) {
    auto end = screen_->Now() + timeoutMs;
    for (;;) {
      while (!pending_.empty()) {
        TScreenEvent e = pending_.front();
        pending_.pop_front();
        if (match(e)) return e;
      }
      int64_t left = end - screen_->Now();
      if (left <= 0) return std::nullopt;
      TScreenEvent e;
      if (screen_->NextEvent(e, left)) pending_.push_back(e);
    }
  }

  std::optional<TScreenEvent> Await(Kind kind, TWindowHandle w, int timeoutMs = kWait) {
    return Await([&](const TScreenEvent& e) { return e.Kind == kind && e.Window == w; }, timeoutMs);
  }

  // Every event of the kinds given until stop matches one (included) or the time is up.
  std::vector<TScreenEvent> CollectUntil(const std::function<bool(const TScreenEvent&)>& keep,
                                         const std::function<bool(const TScreenEvent&)>& stop, int timeoutMs) {
    std::vector<TScreenEvent> got;
    Await([&](const TScreenEvent& e) {
      if (keep(e)) got.push_back(e);
      return stop(e);
    }, timeoutMs);
    return got;
  }

  // The window's pixels as the server holds them, as 0x00RRGGBB.
  std::vector<uint32_t> Grab(TWindowHandle w, int width, int height) {
    XImage* img = XGetImage(probe_, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes,
                            ZPixmap);
    std::vector<uint32_t> px;
    if (!img) return px;
    px.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) px.push_back(static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF);
    XDestroyImage(img);
    return px;
  }

  static std::vector<uint32_t> Pixels(const TBitmap& bmp) {
    return std::vector<uint32_t>(bmp.Data(), bmp.Data() + static_cast<size_t>(bmp.Width()) * bmp.Height());
  }

  // Whether the window shows the picture, giving the server a moment to take the screen's
  // requests (they travel on another connection than the probe's).
  ::testing::AssertionResult Shows(TWindowHandle w, const TBitmap& picture) {
    std::vector<uint32_t> want = Pixels(picture), got;
    if (Until([&] { return (got = Grab(w, picture.Width(), picture.Height())) == want; }))
      return ::testing::AssertionSuccess();
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "window cannot be read";
    size_t bad = 0, first = 0;
    for (size_t i = 0; i < want.size(); ++i)
      if (got[i] != want[i] && bad++ == 0) first = i;
    return ::testing::AssertionFailure() << bad << " pixels differ, first at (" << first % picture.Width() << ","
                                         << first / picture.Width() << "): " << std::hex << got[first] << " instead of "
                                         << want[first];
  }

  std::vector<long> Longs(TWindowHandle w, const char* name, Atom* typeOut = nullptr) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(probe_, w, XInternAtom(probe_, name, False), 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data) {
      if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
      XFree(data);
    }
    if (typeOut) *typeOut = type;
    return out;
  }

  std::string Text(TWindowHandle w, const char* name, Atom* typeOut = nullptr) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(probe_, w, XInternAtom(probe_, name, False), 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data) {
      if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
    if (typeOut) *typeOut = type;
    return out;
  }

  Atom A(const char* name) { return XInternAtom(probe_, name, False); }

  // The server has carried out the screen's requests so far: a request with a reply on the
  // screen's own connection (the probe's connection is served in an order of its own).
  void Settle(TWindowHandle w) { screen_->WindowBounds(w); }

  std::unique_ptr<IScreen> screen_;
  Display* probe_ = nullptr;
  std::deque<TScreenEvent> pending_;
};

TEST_F(X11ScreenTest, PresentedPictureReachesTheWindowAndIsShownAgainAfterExposure) {
  TWindowHandle w = Open(Params(64, 48));
  // Nothing presented yet: the exposure is the program's to answer.
  auto exposed = Await(kExposeKind, w);
  ASSERT_TRUE(exposed);
  EXPECT_EQ(exposed->Area, Rect(0, 0, 64, 48));

  TBitmap picture;
  PaintPattern(picture, 64, 48, 3);
  screen_->Present(w, picture, Rect(0, 0, 64, 48));
  EXPECT_TRUE(Shows(w, picture));

  // Only the area given changed.
  for (int y = 10; y < 20; ++y)
    for (int x = 5; x < 30; ++x) picture.Scanline(y)[x] = 0xFF0000;
  screen_->Present(w, picture, Rect(5, 10, 30, 20));
  EXPECT_TRUE(Shows(w, picture));

  // Another window covers it and goes; the server paints no background, so until the screen
  // answers the exposure the window would keep the black of the window that covered it.
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = BlackPixel(probe_, DefaultScreen(probe_));
  Window cover = XCreateWindow(probe_, DefaultRootWindow(probe_), 40, 50, 64, 48, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(probe_, cover);
  XSync(probe_, False);
  std::vector<uint32_t> black(64 * 48, 0);
  ASSERT_TRUE(Until([&] { return Grab(w, 64, 48) == black; })) << "the covering window did not show";
  XDestroyWindow(probe_, cover);
  XSync(probe_, False);
  EXPECT_TRUE(Shows(w, picture));
  // The kept picture covers the whole window, so no exposure reaches the program.
  Pump(100);
  for (const TScreenEvent& e : pending_) EXPECT_NE(e.Kind, kExposeKind);
}

TEST_F(X11ScreenTest, ScreenshotHelperWritesTheWindowAsPng) {
  TWindowHandle w = Open(Params(40, 30));
  TBitmap picture;
  PaintPattern(picture, 40, 30, 77);
  screen_->Present(w, picture, Rect(0, 0, 40, 30));
  ASSERT_TRUE(Shows(w, picture));

  std::string out = ::testing::TempDir() + "x11_smoke_shot.png";
  ASSERT_FALSE(Helper("e2e_xshot").empty()) << "E2E_BIN is not set";
  ASSERT_EQ(Shell(Helper("e2e_xshot") + " " + std::to_string(w) + " " + out), 0);
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, out.c_str())) << img.message;
  img.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) << img.message;
  ASSERT_EQ(img.width, 40u);
  ASSERT_EQ(img.height, 30u);
  std::vector<uint32_t> got;
  for (size_t i = 0; i < rgb.size(); i += 3) got.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  EXPECT_EQ(got, Pixels(picture));
  std::remove(out.c_str());

  EXPECT_NE(Shell(Helper("e2e_xshot") + " 0x7ffffff " + out + " 2>/dev/null"), 0) << "a missing window is an error";
}

TEST_F(X11ScreenTest, WindowPropertiesTellTheWindowManagerWhatTheWindowIs) {
  TWindowParams main = Params(421, 460);
  main.Place = TWindowParams::Placement::CenterScreen;
  main.Title = "Orvalet";
  TWindowHandle w = screen_->CreateWindow(main);

  // Centred on the 1280 x 1024 screen, placed by its centre, at the size asked for.
  EXPECT_EQ(screen_->WindowBounds(w), Rect(429, 282, 429 + 421, 282 + 460));
  EXPECT_EQ(screen_->ScreenSize(), (TPoint{1280, 1024}));
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(probe_, w, &hints, &supplied));
  EXPECT_TRUE(hints.flags & USPosition);
  EXPECT_TRUE(hints.flags & PWinGravity);
  EXPECT_EQ(hints.win_gravity, CenterGravity);
  EXPECT_FALSE(hints.flags & PMaxSize) << "a sizeable window has no maximum";

  // The close request is advertised, so a window manager asks instead of killing.
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(probe_, w, &protocols, &count));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(protocols[0], A("WM_DELETE_WINDOW"));
  XFree(protocols);
  EXPECT_EQ(Longs(w, "_NET_WM_PID"), std::vector<long>{getpid()});
  EXPECT_EQ(Longs(w, "_NET_WM_WINDOW_TYPE"), std::vector<long>{static_cast<long>(A("_NET_WM_WINDOW_TYPE_NORMAL"))});

  // Titles go out as UTF-8; a byte that is not UTF-8 becomes U+FFFD.
  struct TitleCase {
    std::string title, netName;
    Atom wmNameType;
  } titles[] = {
    {"Orvalet: Dansk   12:00:00", "Orvalet: Dansk   12:00:00", XA_STRING},
    {"Orvalet: F\xC3\xA6r\xC3\xB8sk", "Orvalet: F\xC3\xA6r\xC3\xB8sk", None},
    {"A\xFF" "B", "A\xEF\xBF\xBD" "B", None},
  };
  for (const auto& c : titles) {
    screen_->SetTitle(w, c.title);
    Settle(w);
    Atom type = None;
    EXPECT_EQ(Text(w, "_NET_WM_NAME", &type), c.netName);
    EXPECT_EQ(type, A("UTF8_STRING"));
    std::string wmName = Text(w, "WM_NAME", &type);
    EXPECT_FALSE(wmName.empty()) << c.title;
    if (c.wmNameType != None) {
      EXPECT_EQ(type, c.wmNameType);
      EXPECT_EQ(wmName, c.title);
    }
  }

  // What the frame offers: functions and decorations of _MOTIF_WM_HINTS.
  struct ActionCase {
    TWindowActions actions;
    long functions, decorations;
  } actionCases[] = {
    {{true, false, false, false, false}, 4, 2 | 4 | 8 | 16},          // Move only: no close, no buttons
    {{true, true, true, true, true}, 2 | 4 | 8 | 16 | 32, 126},
    {{true, true, false, true, false}, 2 | 4 | 16, 2 | 4 | 8 | 16 | 64},
    {{false, false, false, false, false}, 0, 2 | 4 | 8},
  };
  for (const auto& c : actionCases) {
    screen_->SetActions(w, c.actions);
    Settle(w);
    Atom type = None;
    EXPECT_EQ(Longs(w, "_MOTIF_WM_HINTS", &type), (std::vector<long>{3, c.functions, c.decorations, 0, 0}));
    EXPECT_EQ(type, A("_MOTIF_WM_HINTS"));
  }

  // The icon: width, height and opaque ARGB pixels.
  TBitmap icon;
  PaintPattern(icon, 32, 32, 9);
  screen_->SetIcon(w, icon);
  std::vector<uint32_t> expectIcon = {32, 32};
  for (uint32_t p : Pixels(icon)) expectIcon.push_back(0xFF000000u | p);
  Settle(w);
  std::vector<uint32_t> gotIcon;
  // Xlib hands 32-bit items over as longs, sign-extended.
  for (long v : Longs(w, "_NET_WM_ICON")) gotIcon.push_back(static_cast<uint32_t>(v));
  EXPECT_EQ(gotIcon, expectIcon);

  // A fixed-size message box, transient for the main window and centred over it.
  TWindowParams box = Params(200, 100);
  box.Place = TWindowParams::Placement::CenterOwner;
  box.Owner = w;
  box.Dialog = true;
  box.Sizeable = false;
  box.Text = "Settings are not valid";
  TWindowHandle d = screen_->CreateWindow(box);
  EXPECT_EQ(screen_->WindowBounds(d), Rect(539, 462, 739, 562));
  Window owner = None;
  ASSERT_TRUE(XGetTransientForHint(probe_, d, &owner));
  EXPECT_EQ(owner, w);
  EXPECT_EQ(Longs(d, "_NET_WM_WINDOW_TYPE"), std::vector<long>{static_cast<long>(A("_NET_WM_WINDOW_TYPE_DIALOG"))});
  EXPECT_EQ(Text(d, "_ORV_WINDOW_TEXT"), "Settings are not valid");
  ASSERT_TRUE(XGetWMNormalHints(probe_, d, &hints, &supplied));
  ASSERT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize)) << "a fixed size is min = max";
  EXPECT_EQ(hints.min_width, 200);
  EXPECT_EQ(hints.max_width, 200);
  EXPECT_EQ(hints.min_height, 100);
  EXPECT_EQ(hints.max_height, 100);
  EXPECT_EQ(Longs(d, "_MOTIF_WM_HINTS")[1], 4 | 32) << "a message box moves and closes";
}

TEST_F(X11ScreenTest, FocusGoesToTheWindowTheProgramChoosesWithoutAWindowManager) {
  TWindowHandle main = Open(Params(100, 80));
  ASSERT_TRUE(Await(kFocusInKind, main));
  Window focus = None;
  int revert = 0;
  XGetInputFocus(probe_, &focus, &revert);
  EXPECT_EQ(focus, main);

  // A message box takes the focus while it is open; the main window gets it back after.
  TWindowParams box = Params(60, 40);
  box.Owner = main;
  box.Dialog = true;
  box.Place = TWindowParams::Placement::CenterOwner;
  TWindowHandle d = Open(box);
  EXPECT_TRUE(Await(kFocusOutKind, main));
  EXPECT_TRUE(Await(kFocusInKind, d));
  XGetInputFocus(probe_, &focus, &revert);
  EXPECT_EQ(focus, d);
  screen_->DestroyWindow(d);
  screen_->SetFocus(main);
  EXPECT_TRUE(Await(kFocusInKind, main));
  XGetInputFocus(probe_, &focus, &revert);
  EXPECT_EQ(focus, main);
}

TEST_F(X11ScreenTest, KeysBecomeVirtualKeysWithShiftStateAndCharacter) {
  TWindowHandle w = Open(Params(100, 80));
  ASSERT_TRUE(Await(kFocusInKind, w));
  struct KeyCase {
    const char* xdo;
    uint16_t key;
    TShiftState shift;
    uint8_t ch;
  } cases[] = {
    {"Return", VK_RETURN, 0, 13},   {"Escape", VK_ESCAPE, 0, 27},   {"Tab", VK_TAB, 0, 9},
    {"shift+Tab", VK_TAB, ssShift, 9}, {"a", 'A', 0, 'a'},          {"shift+a", 'A', ssShift, 'A'},
    {"ctrl+a", 'A', ssCtrl, 1},     {"alt+F4", VK_F4, ssAlt, 0},    {"F1", VK_F1, 0, 0},
    {"F12", VK_F12, 0, 0},          {"BackSpace", VK_BACK, 0, 8},   {"Delete", VK_DELETE, 0, 0},
    {"space", VK_SPACE, 0, ' '},    {"7", '7', 0, '7'},             {"Left", VK_LEFT, 0, 0},
    {"Down", VK_DOWN, 0, 0},        {"Home", VK_HOME, 0, 0},        {"Next", VK_NEXT, 0, 0},
    {"alt+x", 'X', ssAlt, 0},       {"KP_Enter", VK_RETURN, 0, 13},
  };
  // A key held a moment too long on a busy machine must not repeat here.
  SetAutoRepeat(false);
  std::string command = "xdotool key --delay 20";
  for (const auto& c : cases) command += std::string(" ") + c.xdo;
  ASSERT_EQ(Shell(command), 0);

  auto isModifier = [](const TScreenEvent& e) {
    return e.Key == VK_SHIFT || e.Key == VK_CONTROL || e.Key == VK_MENU;
  };
  size_t downs = 0;
  std::vector<TScreenEvent> keys = CollectUntil(
      [&](const TScreenEvent& e) {
        return (e.Kind == Kind::KeyDown || e.Kind == Kind::KeyUp) && e.Window == w && !isModifier(e);
      },
      [&](const TScreenEvent& e) {
        return e.Kind == Kind::KeyUp && !isModifier(e) && ++downs == std::size(cases);
      },
      kWait);
  ASSERT_EQ(keys.size(), 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TScreenEvent& down = keys[2 * i];
    const TScreenEvent& up = keys[2 * i + 1];
    SCOPED_TRACE(cases[i].xdo);
    EXPECT_EQ(down.Kind, Kind::KeyDown);
    EXPECT_EQ(down.Key, cases[i].key);
    EXPECT_EQ(down.Shift, cases[i].shift);
    EXPECT_EQ(down.Char, cases[i].ch);
    EXPECT_FALSE(down.Repeat);
    EXPECT_EQ(up.Kind, Kind::KeyUp);
    EXPECT_EQ(up.Key, cases[i].key);
  }
}

TEST_F(X11ScreenTest, AutoRepeatGivesRepeatedKeyDownsWithoutKeyUpsBetween) {
  TWindowHandle w = Open(Params(100, 80));
  ASSERT_TRUE(Await(kFocusInKind, w));
  // Where the server marks repeats itself, and where a repeat is a release and a press of the
  // same moment (sent here as such).
  KeyCode code = XKeysymToKeycode(probe_, XK_b);
  auto send = [&](int type, Time t) {
    XEvent ev{};
    ev.xkey.type = type;
    ev.xkey.display = probe_;
    ev.xkey.window = w;
    ev.xkey.root = DefaultRootWindow(probe_);
    ev.xkey.time = t;
    ev.xkey.keycode = code;
    ev.xkey.same_screen = True;
    XSendEvent(probe_, w, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &ev);
  };
  send(KeyPress, 1000);
  send(KeyRelease, 1500);
  send(KeyPress, 1500);
  send(KeyRelease, 1530);
  send(KeyPress, 1530);
  send(KeyRelease, 1600);
  XSync(probe_, False);
  std::vector<TScreenEvent> keys = CollectUntil(
      [&](const TScreenEvent& e) { return e.Kind == Kind::KeyDown || e.Kind == Kind::KeyUp; },
      [&](const TScreenEvent& e) { return e.Kind == Kind::KeyUp; }, kWait);
  ASSERT_EQ(keys.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[i].Kind, Kind::KeyDown);
    EXPECT_EQ(keys[i].Key, 'B');
    EXPECT_EQ(keys[i].Char, 'b');
    EXPECT_EQ(keys[i].Repeat, i > 0) << i;
  }
  EXPECT_EQ(keys[3].Kind, Kind::KeyUp);

  // Held in the server itself: xdotool holds the key well past a short repeat delay.
  SetAutoRepeat(true, 100, 30);
  ASSERT_EQ(Shell("xdotool keydown c sleep 0.9 keyup c"), 0);
  keys = CollectUntil([&](const TScreenEvent& e) { return e.Kind == Kind::KeyDown || e.Kind == Kind::KeyUp; },
                      [&](const TScreenEvent& e) { return e.Kind == Kind::KeyUp; }, kWait);
  ASSERT_GE(keys.size(), 3u) << "the server sent no repeats";
  EXPECT_FALSE(keys.front().Repeat);
  for (size_t i = 1; i + 1 < keys.size(); ++i) {
    EXPECT_EQ(keys[i].Kind, Kind::KeyDown) << i;
    EXPECT_TRUE(keys[i].Repeat) << i;
  }
  EXPECT_EQ(keys.back().Kind, Kind::KeyUp);
  EXPECT_EQ(keys.back().Key, 'C');
}

TEST_F(X11ScreenTest, MouseButtonsAndMotionComeWithPositionAndState) {
  TWindowHandle w = Open(Params(100, 80));
  ASSERT_TRUE(Await(kFocusInKind, w));
  int64_t before = screen_->Now();
  ASSERT_EQ(Shell("xdotool mousemove --window " + std::to_string(w) +
                " 10 12 click 1 click 3 click 2 keydown shift click 1 keyup shift mousemove --window " +
                std::to_string(w) + " 30 40"),
            0);
  auto mouse = [](const TScreenEvent& e) {
    return e.Kind == Kind::MouseDown || e.Kind == Kind::MouseUp || e.Kind == Kind::MouseMove;
  };
  std::vector<TScreenEvent> got = CollectUntil(
      mouse, [](const TScreenEvent& e) { return e.Kind == Kind::MouseMove && e.X == 30 && e.Y == 40; }, kWait);
  struct Expect {
    Kind kind;
    TMouseButton button;
    TShiftState shift;
  } expect[] = {
    {Kind::MouseMove, mbLeft, 0},
    {Kind::MouseDown, mbLeft, ssLeft},     {Kind::MouseUp, mbLeft, 0},
    {Kind::MouseDown, mbRight, ssRight},   {Kind::MouseUp, mbRight, 0},
    {Kind::MouseDown, mbMiddle, ssMiddle}, {Kind::MouseUp, mbMiddle, 0},
    {Kind::MouseDown, mbLeft, ssShift | ssLeft}, {Kind::MouseUp, mbLeft, ssShift},
    {Kind::MouseMove, mbLeft, 0},
  };
  ASSERT_EQ(got.size(), std::size(expect));
  int64_t last = before;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].Kind, expect[i].kind);
    if (expect[i].kind != Kind::MouseMove) {
      EXPECT_EQ(got[i].Button, expect[i].button);
      EXPECT_EQ(got[i].X, 10);
      EXPECT_EQ(got[i].Y, 12);
    }
    EXPECT_EQ(got[i].Shift, expect[i].shift);
    // Times on the screen's clock, in order.
    EXPECT_GE(got[i].Time, last);
    EXPECT_LE(got[i].Time, screen_->Now());
    last = got[i].Time;
  }
}

TEST_F(X11ScreenTest, CloseRequestOfTheWindowManagerHelperArrives) {
  TWindowHandle w = Open(Params(100, 80));
  ASSERT_FALSE(Helper("e2e_send_close").empty()) << "E2E_BIN is not set";
  ASSERT_EQ(Shell(Helper("e2e_send_close") + " " + std::to_string(w)), 0);
  EXPECT_TRUE(Await(Kind::CloseRequest, w));
  EXPECT_TRUE(Viewable(w)) << "a close request by itself closes nothing";
  EXPECT_NE(Shell(Helper("e2e_send_close") + " 0x7ffffff 2>/dev/null"), 0) << "a missing window is an error";
}

TEST_F(X11ScreenTest, ResizeIsReportedAndTheNewPictureFillsTheWindow) {
  TWindowHandle w = Open(Params(50, 40));
  XResizeWindow(probe_, w, 100, 80);
  XSync(probe_, False);
  auto resized = Await(Kind::Resize, w);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->Width, 100);
  EXPECT_EQ(resized->Height, 80);
  TRect bounds = screen_->WindowBounds(w);
  EXPECT_EQ(bounds.Width(), 100);
  EXPECT_EQ(bounds.Height(), 80);
  TBitmap picture;
  PaintPattern(picture, 100, 80, 21);
  screen_->Present(w, picture, Rect(90, 70, 100, 80));  // a new size sends the whole picture
  EXPECT_TRUE(Shows(w, picture));
}

TEST_F(X11ScreenTest, WaitingForEventsSleepsUntilTheTimeoutOrAnEvent) {
  TWindowHandle w = Open(Params(50, 40));
  Drain();

  auto cpu = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
  };
  TScreenEvent e;
  int64_t start = screen_->Now();
  double cpuStart = cpu();
  EXPECT_FALSE(screen_->NextEvent(e, 400));
  int64_t waited = screen_->Now() - start;
  double used = cpu() - cpuStart;
  EXPECT_GE(waited, 399);
  // A loop that polled instead of sleeping would use about as much processor time as it waited.
  EXPECT_LT(used, waited / 4.0) << "used " << used << " ms of processor time in " << waited << " ms";
  RecordProperty("cpu_ms_in_400ms_wait", std::to_string(used));

  // An event wakes the wait: it returns with the event long before its timeout (the helper that
  // sends it may itself take a while to start on a busy machine).
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(Shell(Helper("e2e_send_close") + " " + std::to_string(w)), 0);
  });
  start = screen_->Now();
  bool got = screen_->NextEvent(e, 60000);
  waited = screen_->Now() - start;
  sender.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(e.Kind, Kind::CloseRequest);
  EXPECT_LT(waited, 30000);
}

TEST_F(X11ScreenTest, EventsOfADestroyedWindowAreDropped) {
  TWindowHandle w = Open(Params(50, 40));
  // What the screen handed out before (the window's exposure, its focus) is the test's own; only
  // what the screen gives from now on counts.
  pending_.clear();
  ASSERT_EQ(Shell(Helper("e2e_send_close") + " " + std::to_string(w)), 0);
  XSync(probe_, False);
  screen_->DestroyWindow(w);
  EXPECT_FALSE(Await([&](const TScreenEvent& e) { return e.Window == w; }, 300));
}

}  // namespace
