// e2e_xshot WINDOW OUT.png: writes the pixels of a window's client area, as the X server holds
// them, to a PNG file (8-bit RGB).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
bool g_failed = false;
// Installed in place of Xlib's default error handler, which would end the process on an error such
// as BadWindow; this one only records the error. Xlib ignores the return value.
int OnError(Display*, XErrorEvent*) {
  g_failed = true;
  return 0;
}

// Counts the zero bits below the mask's lowest set bit. For example, 0xFF00 gives 8, and a zero
// mask gives 0 because the loop never runs.
int MaskShift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// One channel of a pixel, scaled to 0..255 whatever the width of its mask.
unsigned Channel(unsigned long pixel, unsigned long mask) {
  int shift = MaskShift(mask);
  // For a 16-bit visual's green mask 0x07E0, shift is 5 and max is 63. A field of 63 becomes 255,
  // and a field of 32 becomes 32*255/63 = 129. A zero mask yields 0 rather than dividing by zero.
  unsigned long max = mask >> shift;
  return max ? static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max) : 0;
}

// Writes rgb as h rows of w*3 bytes, so rgb must hold at least w*h*3 bytes. Returns false if the
// file cannot be opened, if libpng reports an error, or if closing fails.
bool WritePng(const char* path, int w, int h, const std::vector<unsigned char>& rgb) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng longjmps back here from any later call that fails. png_destroy_write_struct accepts
  // null png or info, so every failure path shares this cleanup.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y)
    png_write_row(png, rgb.data() + static_cast<size_t>(y) * w * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The fclose result counts because buffered PNG data is flushed here, and a failed flush must
  // report failure.
  return std::fclose(f) == 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW-ID OUT.png\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  // Base 0 accepts decimal, 0x-prefixed hex and 0-prefixed octal window ids.
  unsigned long id = std::strtoul(argv[1], &end, 0);
  // A non-null *end means characters follow the number, and id 0 is refused.
  if (!end || *end || id == 0) {
    std::fprintf(stderr, "%s: not a window id: %s\n", argv[0], argv[1]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
    return 1;
  }
  XSetErrorHandler(OnError);
  XWindowAttributes attrs{};
  // XGetWindowAttributes waits for the server's reply, so an error for a bad id has already
  // reached OnError when it returns.
  if (!XGetWindowAttributes(dpy, id, &attrs) || g_failed) {
    std::fprintf(stderr, "%s: no window %s\n", argv[0], argv[1]);
    return 1;
  }
  // ZPixmap yields packed pixel values, which the loop below splits into channels with the
  // visual's masks.
  XImage* img = XGetImage(dpy, id, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                          AllPlanes, ZPixmap);
  if (!img) {
    std::fprintf(stderr, "%s: window %s cannot be read (is it mapped?)\n", argv[0], argv[1]);
    return 1;
  }
  const Visual* v = attrs.visual;
  std::vector<unsigned char> rgb(static_cast<size_t>(attrs.width) * attrs.height * 3);
  size_t i = 0;
  for (int y = 0; y < attrs.height; ++y)
    for (int x = 0; x < attrs.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      rgb[i++] = static_cast<unsigned char>(Channel(p, v->red_mask));
      rgb[i++] = static_cast<unsigned char>(Channel(p, v->green_mask));
      rgb[i++] = static_cast<unsigned char>(Channel(p, v->blue_mask));
    }
  // The display is closed before the file is written; from here on only the rgb buffer holds the
  // pixels.
  XDestroyImage(img);
  XCloseDisplay(dpy);
  if (!WritePng(argv[2], attrs.width, attrs.height, rgb)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
