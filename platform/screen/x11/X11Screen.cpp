#include "platform/screen/x11/X11Screen.h"

// Xlib defines Expose, FocusIn and FocusOut as macros; the platform's event kinds of those names
// are taken before its headers come in.
namespace {
constexpr TScreenEventKind kExposeKind = TScreenEventKind::Expose;
constexpr TScreenEventKind kFocusInKind = TScreenEventKind::FocusIn;
constexpr TScreenEventKind kFocusOutKind = TScreenEventKind::FocusOut;
}  // namespace

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "platform/graphics/Canvas.h"
#include "platform/screen/x11/X11Keys.h"
#include "platform/screen/x11/X11Traffic.h"

namespace {

// Xlib's default error handler ends the process. A request against a window that has just gone,
// or a focus request that loses a race with an unmap, is harmless here, so errors are only
// recorded; the one caller that cares (SetFocus) compares the serial of its request.
unsigned long g_errorSerial = 0;
int RecordError(Display*, XErrorEvent* e) {
  g_errorSerial = e->serial;
  return 0;
}

// _MOTIF_WM_HINTS, as window managers read it: five 32-bit values.
constexpr long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr long kMwmFuncResize = 2, kMwmFuncMove = 4, kMwmFuncMinimize = 8, kMwmFuncMaximize = 16,
               kMwmFuncClose = 32;
constexpr long kMwmDecorBorder = 2, kMwmDecorResizeH = 4, kMwmDecorTitle = 8, kMwmDecorMenu = 16,
               kMwmDecorMinimize = 32, kMwmDecorMaximize = 64;

enum AtomIndex {
  kWmProtocols, kWmDeleteWindow, kUtf8String, kNetWmName, kNetWmIconName, kNetWmIcon,
  kMotifWmHints, kNetWmWindowType, kNetWmWindowTypeDialog, kNetWmWindowTypeNormal, kNetWmState,
  kNetWmStateModal, kNetWmPid, kNetFrameExtents, kOrvWindowText, kAtomCount
};
const char* const kAtomNames[kAtomCount] = {
  "WM_PROTOCOLS", "WM_DELETE_WINDOW", "UTF8_STRING", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
  "_NET_WM_ICON", "_MOTIF_WM_HINTS", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG",
  "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_MODAL", "_NET_WM_PID",
  "_NET_FRAME_EXTENTS", "_ORV_WINDOW_TEXT",
};

// Window properties must hold valid UTF-8; a byte that does not start or continue a well-formed
// character becomes U+FFFD, as the canvas draws it.
std::string ValidUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3
               : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && len >= 3) {
      auto c1 = static_cast<unsigned char>(s[i + 1]);
      // No overlong forms, no surrogates, nothing above U+10FFFF.
      if (c == 0xE0) ok = c1 >= 0xA0;
      else if (c == 0xED) ok = c1 < 0xA0;
      else if (c == 0xF0) ok = c1 >= 0x90;
      else if (c == 0xF4) ok = c1 < 0x90;
    }
    if (ok) {
      out.append(s, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

bool IsAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

class TX11Screen final : public IScreen {
 public:
  TX11Screen(Display* dpy, Visual* visual, int depth) : dpy_(dpy), visual_(visual), depth_(depth) {
    screen_ = DefaultScreen(dpy_);
    root_ = RootWindow(dpy_, screen_);
    previousHandler_ = XSetErrorHandler(RecordError);
    XInternAtoms(dpy_, const_cast<char**>(kAtomNames), kAtomCount, False, atoms_.data());
    colormap_ = visual_ == DefaultVisual(dpy_, screen_) ? DefaultColormap(dpy_, screen_)
                                                        : XCreateColormap(dpy_, root_, visual_, AllocNone);
    // With detectable auto-repeat the server sends no release between repeated presses; where it
    // is not supported, KeyRelease looks ahead for the press of the same moment instead.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &supported);
    direct_ = visual_->red_mask == 0xFF0000 && visual_->green_mask == 0x00FF00 && visual_->blue_mask == 0x0000FF;
  }

  ~TX11Screen() override {
    while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
    if (colormap_ != DefaultColormap(dpy_, screen_)) XFreeColormap(dpy_, colormap_);
    XCloseDisplay(dpy_);
    XSetErrorHandler(previousHandler_);
  }

  TWindowHandle CreateWindow(const TWindowParams& params) override {
    int w = std::max(1, params.ClientWidth), h = std::max(1, params.ClientHeight);
    TPoint screen = ScreenSize();
    int x = params.Left, y = params.Top;
    bool centred = false;
    const Win* owner = Find(params.Owner);
    if (params.Place == TWindowParams::Placement::CenterOwner && owner) {
      TPoint o = ClientOrigin(*owner);
      x = o.X + (owner->width - w) / 2;
      y = o.Y + (owner->height - h) / 2;
      centred = true;
    } else if (params.Place != TWindowParams::Placement::Position) {
      x = (screen.X - w) / 2;
      y = (screen.Y - h) / 2;
      centred = true;
    }
    if (centred) {
      x = std::max(0, std::min(x, screen.X - w));
      y = std::max(0, std::min(y, screen.Y - h));
    }

    // No background: the server never paints the window itself, so what shows between an expose
    // and its answer is the old content, never an erased area.
    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;
    attrs.border_pixel = 0;
    attrs.colormap = colormap_;
    attrs.bit_gravity = NorthWestGravity;
    attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | FocusChangeMask | StructureNotifyMask;
    Window id = XCreateWindow(dpy_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, depth_,
                              InputOutput, visual_,
                              CWBackPixmap | CWBorderPixel | CWColormap | CWBitGravity | CWEventMask,
                              &attrs);
    Win& win = windows_[static_cast<TWindowHandle>(id)];
    win.id = id;
    win.width = w;
    win.height = h;
    win.sizeable = params.Sizeable;
    XGCValues gcv{};
    gcv.graphics_exposures = False;
    win.gc = XCreateGC(dpy_, id, GCGraphicsExposures, &gcv);

    // The position is the user's choice as far as the window manager is concerned, so it keeps
    // it; a centred window is placed by its centre, a positioned one by its outer top-left corner.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    size->x = x;
    size->y = y;
    size->width = w;
    size->height = h;
    size->win_gravity = centred ? CenterGravity : NorthWestGravity;
    if (!params.Sizeable) {
      size->flags |= PMinSize | PMaxSize;
      size->min_width = size->max_width = w;
      size->min_height = size->max_height = h;
    }
    XWMHints* wm = XAllocWMHints();
    wm->flags = InputHint | StateHint;
    wm->input = True;
    wm->initial_state = NormalState;
    XClassHint* cls = XAllocClassHint();
    std::string resName = program_invocation_short_name;
    std::string resClass = resName;
    if (!resClass.empty()) resClass[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(resClass[0])));
    cls->res_name = resName.data();
    cls->res_class = resClass.data();
    XSetWMProperties(dpy_, id, nullptr, nullptr, nullptr, 0, size, wm, cls);
    XFree(size);
    XFree(wm);
    XFree(cls);

    Atom protocols[] = {atoms_[kWmDeleteWindow]};
    XSetWMProtocols(dpy_, id, protocols, 1);
    long pid = getpid();
    XChangeProperty(dpy_, id, atoms_[kNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    Atom type = atoms_[params.Dialog ? kNetWmWindowTypeDialog : kNetWmWindowTypeNormal];
    XChangeProperty(dpy_, id, atoms_[kNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    if (owner) {
      XSetTransientForHint(dpy_, id, owner->id);
      if (params.Dialog) {
        Atom modal = atoms_[kNetWmStateModal];
        XChangeProperty(dpy_, id, atoms_[kNetWmState], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&modal), 1);
      }
    }
    if (!params.Text.empty()) SetUtf8Property(id, atoms_[kOrvWindowText], ValidUtf8(params.Text));

    TWindowActions actions;
    if (!params.Sizeable) actions.Resize = actions.Maximize = false;
    if (params.Dialog) actions.Minimize = actions.Maximize = false;
    SetActions(static_cast<TWindowHandle>(id), actions);
    SetTitle(static_cast<TWindowHandle>(id), params.Title);
    XFlush(dpy_);
    return static_cast<TWindowHandle>(id);
  }

  void DestroyWindow(TWindowHandle w) override {
    auto it = windows_.find(w);
    if (it == windows_.end()) return;
    Win& win = it->second;
    XDestroyWindow(dpy_, win.id);
    XFreeGC(dpy_, win.gc);
    DropImage(win);
    windows_.erase(it);
    std::erase_if(queue_, [w](const TScreenEvent& e) { return e.Window == w; });
    XFlush(dpy_);
  }

  void ShowWindow(TWindowHandle w, bool visible) override {
    Win* win = Find(w);
    if (!win) return;
    if (visible) {
      XMapRaised(dpy_, win->id);
    } else {
      // Withdrawing (not only unmapping) tells a window manager to forget the window's frame.
      XWithdrawWindow(dpy_, win->id, screen_);
      win->wantFocus = false;
    }
    XFlush(dpy_);
  }

  void SetTitle(TWindowHandle w, const std::string& title) override {
    Win* win = Find(w);
    if (!win || (win->titled && win->title == title)) return;
    win->title = title;
    win->titled = true;
    std::string utf8 = ValidUtf8(title);
    SetUtf8Property(win->id, atoms_[kNetWmName], utf8);
    SetUtf8Property(win->id, atoms_[kNetWmIconName], utf8);
    // WM_NAME for older readers: STRING while the title is ASCII, else the ICCCM's own encoding
    // (STRING or COMPOUND_TEXT), else UTF8_STRING, which today's readers accept.
    XTextProperty text{};
    char* list[] = {utf8.data()};
    if (!IsAscii(utf8) && Xutf8TextListToTextProperty(dpy_, list, 1, XStdICCTextStyle, &text) == Success) {
      XSetWMName(dpy_, win->id, &text);
      XSetWMIconName(dpy_, win->id, &text);
      XFree(text.value);
    } else {
      Atom type = IsAscii(utf8) ? XA_STRING : atoms_[kUtf8String];
      XChangeProperty(dpy_, win->id, XA_WM_NAME, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
      XChangeProperty(dpy_, win->id, XA_WM_ICON_NAME, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }
    XFlush(dpy_);
  }

  void SetActions(TWindowHandle w, const TWindowActions& actions) override {
    Win* win = Find(w);
    if (!win) return;
    long functions = (actions.Move ? kMwmFuncMove : 0) | (actions.Resize ? kMwmFuncResize : 0) |
                     (actions.Minimize ? kMwmFuncMinimize : 0) | (actions.Maximize ? kMwmFuncMaximize : 0) |
                     (actions.Close ? kMwmFuncClose : 0);
    // The frame keeps its border, caption and (for a sizeable window) its resize handles; the
    // window menu stays while it offers anything; the buttons follow their actions.
    bool anyAction = actions.Move || actions.Resize || actions.Minimize || actions.Maximize || actions.Close;
    long decorations = kMwmDecorBorder | kMwmDecorTitle | (win->sizeable ? kMwmDecorResizeH : 0) |
                       (anyAction ? kMwmDecorMenu : 0) | (actions.Minimize ? kMwmDecorMinimize : 0) |
                       (actions.Maximize ? kMwmDecorMaximize : 0);
    long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, functions, decorations, 0, 0};
    XChangeProperty(dpy_, win->id, atoms_[kMotifWmHints], atoms_[kMotifWmHints], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(dpy_);
  }

  void SetIcon(TWindowHandle w, const TBitmap& icon) override {
    Win* win = Find(w);
    if (!win || icon.Width() <= 0 || icon.Height() <= 0) return;
    // Format 32 properties travel as longs through Xlib, whatever the size of long.
    std::vector<long> data;
    data.reserve(2 + static_cast<size_t>(icon.Width()) * icon.Height());
    data.push_back(icon.Width());
    data.push_back(icon.Height());
    for (int y = 0; y < icon.Height(); ++y) {
      const uint32_t* row = icon.Scanline(y);
      for (int x = 0; x < icon.Width(); ++x) data.push_back(static_cast<long>(0xFF000000u | (row[x] & 0xFFFFFFu)));
    }
    XChangeProperty(dpy_, win->id, atoms_[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(dpy_);
  }

  void SetFocus(TWindowHandle w) override {
    for (auto& [handle, other] : windows_) other.wantFocus = false;
    Win* win = Find(w);
    if (!win) return;
    win->wantFocus = true;
    if (win->mapped) ApplyFocus(*win);
  }

  void Present(TWindowHandle w, const TBitmap& picture, const std::vector<TRect>& areas) override {
    Win* win = Find(w);
    if (!win || picture.Width() <= 0 || picture.Height() <= 0) return;
    TRect whole{0, 0, picture.Width(), picture.Height()};
    // A picture of a new size replaces the whole kept picture.
    bool fresh = EnsureImage(*win, picture.Width(), picture.Height());
    std::vector<TRect> send;
    if (fresh) {
      send.push_back(whole);
    } else {
      for (const TRect& area : areas)
        if (TRect r = IntersectRect(area, whole); !r.IsEmpty()) send.push_back(r);
    }
    for (const TRect& r : send) StorePixels(*win, picture, r);
    if (win->mapped && !send.empty()) {
      for (const TRect& r : send) PutImage(*win, r);
      XFlush(dpy_);
    }
  }
  using IScreen::Present;

  TRect WindowBounds(TWindowHandle w) override {
    Win* win = Find(w);
    if (!win) return {};
    TPoint origin = ClientOrigin(*win);
    // A window manager's frame lies around the client; its extents give the outer corner.
    long left = 0, top = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, win->id, atoms_[kNetFrameExtents], 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success && data) {
      if (type == XA_CARDINAL && format == 32 && count == 4) {
        const long* ext = reinterpret_cast<const long*>(data);
        left = ext[0];
        top = ext[2];
      }
      XFree(data);
    }
    int x = origin.X - static_cast<int>(left), y = origin.Y - static_cast<int>(top);
    return TRect{x, y, x + win->width, y + win->height};
  }

  TPoint ScreenSize() override { return {DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)}; }

  bool NextEvent(TScreenEvent& event, int64_t timeoutMs) override {
    const int64_t deadline = timeoutMs >= 0 ? Now() + timeoutMs : -1;
    for (;;) {
      while (queue_.empty() && XPending(dpy_) > 0) {
        XEvent xe;
        XNextEvent(dpy_, &xe);
        Translate(xe);
      }
      if (!queue_.empty()) {
        event = queue_.front();
        queue_.pop_front();
        return true;
      }
      int wait = -1;
      if (deadline >= 0) {
        int64_t left = deadline - Now();
        if (left <= 0) return false;
        wait = static_cast<int>(std::min<int64_t>(left, INT_MAX));
      }
      // Sleep on the connection until the server speaks or the time is up; XPending above has
      // flushed our own requests.
      pollfd fd{ConnectionNumber(dpy_), POLLIN, 0};
      if (poll(&fd, 1, wait) < 0 && errno != EINTR) return false;
    }
  }

  int64_t Now() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
  }

 private:
  struct Win {
    Window id = 0;
    GC gc = nullptr;
    int width = 0, height = 0;  // client size, as last configured
    bool sizeable = true;
    bool mapped = false;
    bool focused = false;
    bool wantFocus = false;  // the program gave it the focus; applied once it can take it
    bool titled = false;
    std::string title;
    XImage* image = nullptr;  // the last picture, in the server's pixel format
    std::vector<char> pixels; // the image's data
    TRect exposed;            // exposed area gathered until the last event of a series
  };

  Win* Find(TWindowHandle w) {
    auto it = windows_.find(w);
    return it == windows_.end() ? nullptr : &it->second;
  }

  TPoint ClientOrigin(const Win& win) {
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(dpy_, win.id, root_, 0, 0, &x, &y, &child);
    return {x, y};
  }

  void SetUtf8Property(Window id, Atom property, const std::string& utf8) {
    XChangeProperty(dpy_, id, property, atoms_[kUtf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  }

  void ApplyFocus(Win& win) {
    // The request fails while the window is not yet viewable (a window manager may map its frame
    // later); then it is tried again when the window is next exposed.
    unsigned long serial = NextRequest(dpy_);
    XSetInputFocus(dpy_, win.id, RevertToParent, CurrentTime);
    XSync(dpy_, False);
    if (g_errorSerial != serial) win.wantFocus = false;
  }

  // Makes the window's image fit a picture of w x h; true when it had to be made anew.
  bool EnsureImage(Win& win, int w, int h) {
    if (win.image && win.image->width == w && win.image->height == h) return false;
    DropImage(win);
    XImage* img = XCreateImage(dpy_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (!img) return false;
    // Pixels are written in this machine's byte order; Xlib swaps them for a server of the other.
    const uint16_t probe = 1;
    img->byte_order = *reinterpret_cast<const uint8_t*>(&probe) == 1 ? LSBFirst : MSBFirst;
    win.pixels.assign(static_cast<size_t>(img->bytes_per_line) * h, 0);
    img->data = win.pixels.data();
    win.image = img;
    return true;
  }

  void DropImage(Win& win) {
    if (!win.image) return;
    win.image->data = nullptr;  // the vector owns the pixels
    XDestroyImage(win.image);
    win.image = nullptr;
    win.pixels.clear();
  }

  void StorePixels(Win& win, const TBitmap& picture, const TRect& r) {
    XImage* img = win.image;
    if (!img) return;
    if (direct_ && img->bits_per_pixel == 32) {
      for (int y = r.Top; y < r.Bottom; ++y)
        std::memcpy(img->data + static_cast<size_t>(y) * img->bytes_per_line + static_cast<size_t>(r.Left) * 4,
                    picture.Scanline(y) + r.Left, static_cast<size_t>(r.Width()) * 4);
      return;
    }
    for (int y = r.Top; y < r.Bottom; ++y) {
      const uint32_t* row = picture.Scanline(y);
      for (int x = r.Left; x < r.Right; ++x) XPutPixel(img, x, y, PixelValue(row[x]));
    }
  }

  // A 0x00RRGGBB pixel in the visual's own channel layout.
  unsigned long PixelValue(uint32_t p) const {
    auto channel = [](uint32_t v, unsigned long mask) {
      int shift = MaskShift(mask);
      unsigned long max = mask >> shift;
      return ((v * max + 127) / 255) << shift;
    };
    return channel((p >> 16) & 0xFF, visual_->red_mask) | channel((p >> 8) & 0xFF, visual_->green_mask) |
           channel(p & 0xFF, visual_->blue_mask);
  }

  void PutImage(Win& win, const TRect& r) {
    XPutImage(dpy_, win.id, win.gc, win.image, r.Left, r.Top, r.Left, r.Top, static_cast<unsigned>(r.Width()),
              static_cast<unsigned>(r.Height()));
    traffic_.Count(r, win.image->bits_per_pixel);
  }

  // Milliseconds on Now()'s clock for a server timestamp. The server's 32-bit clock is extended
  // across wrap-arounds and moved by the smallest offset seen so far (the event that reached us
  // fastest), so two clicks keep their real distance even when the program read them late.
  int64_t EventTime(Time t) {
    int64_t now = Now();
    if (t == CurrentTime) return now;
    auto server = static_cast<uint32_t>(t);
    if (!serverClock_) {
      serverExtended_ = server;
      serverClock_ = true;
    } else {
      serverExtended_ += static_cast<int32_t>(server - serverLast_);
    }
    serverLast_ = server;
    int64_t offset = now - serverExtended_;
    if (!haveOffset_ || offset < serverOffset_) {
      serverOffset_ = offset;
      haveOffset_ = true;
    }
    return std::min(now, serverExtended_ + serverOffset_);
  }

  TScreenEvent& Push(TScreenEventKind kind, Window id) {
    TScreenEvent& e = queue_.emplace_back();
    e.Kind = kind;
    e.Window = static_cast<TWindowHandle>(id);
    e.Time = Now();
    return e;
  }

  void Translate(XEvent& xe) {
    Win* win = Find(static_cast<TWindowHandle>(xe.xany.window));
    if (!win) return;
    switch (xe.type) {
      case Expose: OnExpose(*win, xe.xexpose); break;
      case MapNotify:
        win->mapped = true;
        if (win->wantFocus) ApplyFocus(*win);
        break;
      case UnmapNotify: win->mapped = false; break;
      case ConfigureNotify:
        if (xe.xconfigure.width != win->width || xe.xconfigure.height != win->height) {
          win->width = xe.xconfigure.width;
          win->height = xe.xconfigure.height;
          TScreenEvent& e = Push(TScreenEventKind::Resize, win->id);
          e.Width = win->width;
          e.Height = win->height;
        }
        break;
      case FocusIn:
      case FocusOut: OnFocus(*win, xe.xfocus); break;
      case ButtonPress:
      case ButtonRelease: OnButton(*win, xe.xbutton); break;
      case MotionNotify: {
        // Only the latest position of a run of motion matters.
        XEvent next;
        while (XEventsQueued(dpy_, QueuedAlready) > 0) {
          XPeekEvent(dpy_, &next);
          if (next.type != MotionNotify || next.xmotion.window != xe.xmotion.window) break;
          XNextEvent(dpy_, &xe);
        }
        TScreenEvent& e = Push(TScreenEventKind::MouseMove, win->id);
        e.X = xe.xmotion.x;
        e.Y = xe.xmotion.y;
        e.Shift = ShiftStateFromXState(xe.xmotion.state);
        e.Time = EventTime(xe.xmotion.time);
        break;
      }
      case KeyPress: OnKeyPress(*win, xe.xkey); break;
      case KeyRelease: OnKeyRelease(*win, xe.xkey); break;
      case ClientMessage:
        if (xe.xclient.message_type == atoms_[kWmProtocols] && xe.xclient.format == 32 &&
            static_cast<Atom>(xe.xclient.data.l[0]) == atoms_[kWmDeleteWindow])
          Push(TScreenEventKind::CloseRequest, win->id);
        break;
      default: break;
    }
  }

  void OnExpose(Win& win, const XExposeEvent& ex) {
    win.exposed = UnionRect(win.exposed, TRect{ex.x, ex.y, ex.x + ex.width, ex.y + ex.height});
    if (ex.count > 0) return;
    TRect area = win.exposed;
    win.exposed = {};
    if (win.wantFocus) ApplyFocus(win);
    // Answered from the kept picture; only what it does not cover goes to the program.
    TRect covered;
    if (win.image) covered = IntersectRect(area, TRect{0, 0, win.image->width, win.image->height});
    if (!covered.IsEmpty()) {
      PutImage(win, covered);
      XFlush(dpy_);
    }
    if (covered != area) Push(kExposeKind, win.id).Area = area;
  }

  void OnFocus(Win& win, const XFocusChangeEvent& fe) {
    // A grab (a window manager moving the window, a menu) and the pointer's own focus do not
    // move the keyboard focus between windows.
    if (fe.mode == NotifyGrab || fe.mode == NotifyUngrab) return;
    if (fe.detail == NotifyPointer || fe.detail == NotifyInferior) return;
    bool in = fe.type == FocusIn;
    if (win.focused == in) return;
    win.focused = in;
    if (in) ResyncKeys();
    Push(in ? kFocusInKind : kFocusOutKind, win.id);
  }

  // Keys released while another program had the focus left no release here.
  void ResyncKeys() {
    char keys[32];
    XQueryKeymap(dpy_, keys);
    for (int k = 0; k < 256; ++k)
      if (!(keys[k / 8] & (1 << (k % 8)))) keyDown_.reset(static_cast<size_t>(k));
  }

  void OnButton(Win& win, const XButtonEvent& be) {
    // The wheel comes as presses of buttons 4 (up) and 5 (down), one a notch, each with a release
    // that carries nothing more.
    if (be.button == Button4 || be.button == Button5) {
      if (be.type != ButtonPress) return;
      TScreenEvent& e = Push(TScreenEventKind::MouseWheel, win.id);
      e.WheelDelta = be.button == Button4 ? 1 : -1;
      e.X = be.x;
      e.Y = be.y;
      e.Shift = ShiftStateFromXState(be.state);
      e.Time = EventTime(be.time);
      return;
    }
    TMouseButton button;
    TShiftState flag;
    switch (be.button) {
      case Button1: button = mbLeft; flag = ssLeft; break;
      case Button2: button = mbMiddle; flag = ssMiddle; break;
      case Button3: button = mbRight; flag = ssRight; break;
      default: return;  // extra buttons
    }
    bool down = be.type == ButtonPress;
    // The state the server reports is the one before the event; the platform's is after it.
    TShiftState shift = ShiftStateFromXState(be.state);
    shift = down ? (shift | flag) : (shift & ~flag);
    TScreenEvent& e = Push(down ? TScreenEventKind::MouseDown : TScreenEventKind::MouseUp, win.id);
    e.Button = button;
    e.X = be.x;
    e.Y = be.y;
    e.Shift = shift;
    e.Time = EventTime(be.time);
  }

  // Modifier keys change the state they are part of.
  static TShiftState ModifierOf(uint16_t key) {
    return key == VK_SHIFT ? ssShift : key == VK_CONTROL ? ssCtrl : key == VK_MENU ? ssAlt : 0;
  }

  void OnKeyPress(Win& win, XKeyEvent& ke) {
    char text[16];
    KeySym typed = NoSymbol;
    int count = XLookupString(&ke, text, sizeof text, &typed, nullptr);
    KeySym base = XLookupKeysym(&ke, 0);
    uint16_t key = VirtualKeyFromKeySym(base, typed);
    TShiftState shift = ShiftStateFromXState(ke.state) | ModifierOf(key);
    if (typed == XK_ISO_Left_Tab) shift |= ssShift;
    uint8_t ch = CharFromKeyPress(typed, text, count, shift);
    std::string typedText = ch ? std::string() : TextFromKeyPress(typed, shift);
    bool repeat = keyDown_.test(ke.keycode & 0xFF);
    keyDown_.set(ke.keycode & 0xFF);
    if (key == 0 && ch == 0 && typedText.empty()) return;
    TScreenEvent& e = Push(TScreenEventKind::KeyDown, win.id);
    e.Key = key;
    e.Shift = shift;
    e.Char = ch;
    e.Text = std::move(typedText);
    e.Repeat = repeat;
    e.Time = EventTime(ke.time);
  }

  void OnKeyRelease(Win& win, XKeyEvent& ke) {
    // Without detectable auto-repeat, a repeat arrives as a release and a press of the same key
    // at the same moment; the release is dropped and the press counts as a repeat.
    if (XEventsQueued(dpy_, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(dpy_, &next);
      if (next.type == KeyPress && next.xkey.window == ke.window && next.xkey.keycode == ke.keycode &&
          next.xkey.time == ke.time)
        return;
    }
    keyDown_.reset(ke.keycode & 0xFF);
    KeySym base = XLookupKeysym(&ke, 0);
    char text[16];
    KeySym typed = NoSymbol;
    XLookupString(&ke, text, sizeof text, &typed, nullptr);
    uint16_t key = VirtualKeyFromKeySym(base, typed);
    if (key == 0) return;
    TScreenEvent& e = Push(TScreenEventKind::KeyUp, win.id);
    e.Key = key;
    e.Shift = ShiftStateFromXState(ke.state) & ~ModifierOf(key);
    e.Time = EventTime(ke.time);
  }

  Display* dpy_;
  Visual* visual_;
  int depth_;
  int screen_ = 0;
  Window root_ = 0;
  Colormap colormap_ = 0;
  bool direct_ = false;  // the visual's pixels are 0x00RRGGBB already
  XErrorHandler previousHandler_ = nullptr;
  std::array<Atom, kAtomCount> atoms_{};
  std::map<TWindowHandle, Win> windows_;
  std::deque<TScreenEvent> queue_;
  std::bitset<256> keyDown_;
  TImageTraffic traffic_{TImageTraffic::FromEnvironment()};
  bool serverClock_ = false, haveOffset_ = false;
  uint32_t serverLast_ = 0;
  int64_t serverExtended_ = 0, serverOffset_ = 0;
};

}  // namespace

std::unique_ptr<IScreen> CreateX11Screen(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    error = "no X display: DISPLAY is not set";
    return nullptr;
  }
  Display* dpy = XOpenDisplay(name);
  if (!dpy) {
    error = std::string("cannot open X display \"") + name + "\"";
    return nullptr;
  }
  int screen = DefaultScreen(dpy);
  Visual* visual = DefaultVisual(dpy, screen);
  int depth = DefaultDepth(dpy, screen);
  if (visual->c_class != TrueColor) {
    XVisualInfo info{};
    bool found = false;
    for (int d : {24, 32, 16, 15}) {
      if (XMatchVisualInfo(dpy, screen, d, TrueColor, &info)) {
        found = true;
        break;
      }
    }
    if (!found) {
      XCloseDisplay(dpy);
      error = std::string("X display \"") + name + "\" offers no true-colour visual";
      return nullptr;
    }
    visual = info.visual;
    depth = info.depth;
  }
  return std::make_unique<TX11Screen>(dpy, visual, depth);
}
