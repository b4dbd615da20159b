// e2e_png: reads PNG pictures for the end-to-end scripts.
//
//   e2e_png dump FILE X Y W H          prints the rectangle's pixels as RRGGBB in hex, one line a row
//   e2e_png same A B X Y W H [-x X Y W H]...
//                                      compares the same rectangle of two pictures, leaving out the
//                                      rectangles after -x: prints how many pixels differ (and the
//                                      first of them); status 0 when none does
//
// A rectangle must lie inside the picture; anything else is an error (status 2).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TPicture {
  int Width = 0;
  int Height = 0;
  std::vector<unsigned char> Rgb;

  unsigned Pixel(int x, int y) const {
    const unsigned char* p = Rgb.data() + (static_cast<size_t>(y) * Width + x) * 3;
    return unsigned{p[0]} << 16 | unsigned{p[1]} << 8 | p[2];
  }
};

bool Load(const char* path, TPicture& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path)) {
    std::fprintf(stderr, "e2e_png: %s: %s\n", path, img.message);
    return false;
  }
  img.format = PNG_FORMAT_RGB;
  out.Rgb.resize(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, out.Rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "e2e_png: %s: %s\n", path, img.message);
    return false;
  }
  out.Width = static_cast<int>(img.width);
  out.Height = static_cast<int>(img.height);
  return true;
}

bool Number(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end || v < 0 || v > 1 << 20) return false;
  out = static_cast<int>(v);
  return true;
}

struct TRectArg {
  int X = 0, Y = 0, W = 0, H = 0;
};

bool ReadRect(char** argv, TRectArg& r) {
  return Number(argv[0], r.X) && Number(argv[1], r.Y) && Number(argv[2], r.W) && Number(argv[3], r.H);
}

bool Inside(const TPicture& p, const TRectArg& r, const char* path) {
  if (r.X + r.W <= p.Width && r.Y + r.H <= p.Height) return true;
  std::fprintf(stderr, "e2e_png: %d,%d %dx%d lies outside %s (%dx%d)\n", r.X, r.Y, r.W, r.H, path, p.Width, p.Height);
  return false;
}

int Usage() {
  std::fprintf(stderr,
               "usage: e2e_png dump FILE X Y W H\n"
               "       e2e_png same A B X Y W H [-x X Y W H]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string op = argv[1];
  TPicture a;
  TRectArg r;
  if (op == "dump" && argc == 7) {
    if (!ReadRect(argv + 3, r)) return Usage();
    if (!Load(argv[2], a) || !Inside(a, r, argv[2])) return 2;
    for (int y = r.Y; y < r.Y + r.H; ++y) {
      for (int x = r.X; x < r.X + r.W; ++x) std::printf(x == r.X ? "%06X" : " %06X", a.Pixel(x, y));
      std::printf("\n");
    }
    return 0;
  }
  if (op == "same" && argc >= 8 && (argc - 8) % 5 == 0) {
    TPicture b;
    if (!ReadRect(argv + 4, r)) return Usage();
    std::vector<TRectArg> leftOut;
    for (int i = 8; i < argc; i += 5) {
      TRectArg x;
      if (std::string(argv[i]) != "-x" || !ReadRect(argv + i + 1, x)) return Usage();
      leftOut.push_back(x);
    }
    if (!Load(argv[2], a) || !Load(argv[3], b) || !Inside(a, r, argv[2]) || !Inside(b, r, argv[3])) return 2;
    auto skipped = [&](int x, int y) {
      for (const TRectArg& o : leftOut)
        if (x >= o.X && x < o.X + o.W && y >= o.Y && y < o.Y + o.H) return true;
      return false;
    };
    long differ = 0;
    int fx = 0, fy = 0;
    for (int y = r.Y; y < r.Y + r.H; ++y)
      for (int x = r.X; x < r.X + r.W; ++x)
        if (!skipped(x, y) && a.Pixel(x, y) != b.Pixel(x, y) && differ++ == 0) {
          fx = x;
          fy = y;
        }
    if (differ == 0) {
      std::printf("0\n");
      return 0;
    }
    std::printf("%ld pixels differ, the first at (%d,%d): %06X against %06X\n", differ, fx, fy, a.Pixel(fx, fy),
                b.Pixel(fx, fy));
    return 1;
  }
  return Usage();
}
