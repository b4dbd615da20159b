// The gradient fill of each style, at the header's size and at 1920 x 1080, beside one solid fill
// of the same bitmap, the same shapes drawn one by one through the canvas, and, for the ellipses
// and rectangles, cairo drawing the same boxes in the same colours into the same pixels.
#include <cairo.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bench/Comparison.h"
#include "controls/Gradient.h"
#include "platform/graphics/MulDiv.h"
#include "tests/controls/GradientReference.h"

namespace {

constexpr TColor kStart = clSilver, kEnd = clBlack;  // the header's colours

const char* StyleName(TGradientStyle s) {
  static const char* names[] = {"gsNone",      "gsHorizontal", "gsVertical",   "gsElliptic",
                                "gsRectangle", "gsVertCenter", "gsHorizCenter"};
  return names[s];
}

int Trunc(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::trunc(v < lo ? lo : v > hi ? hi : v));
}

// The boxes of the nested shapes as the fill computes them, crossed edges exchanged, each with
// its step colour.
struct TBox {
  int left, top, right, bottom;
  double r, g, b;
};

std::vector<TBox> Boxes(TGradientStyle style, int w, int h, int s) {
  std::vector<TBox> boxes;
  double x1, y1, x2, y2, dx, dy;
  if (style == gsElliptic) {
    x1 = 0 - w / 4.0, y1 = 0 - h / 4.0, x2 = w + w / 4.0, y2 = h + h / 4.0;
    dx = (w / 4.0 + w / 2.0) / (s - 1), dy = (h / 4.0 + h / 2.0) / (s - 1);
  } else {
    x1 = 0, y1 = 0, x2 = w, y2 = h;
    dx = (w / 2.0) / (s - 1), dy = (h / 2.0) / (s - 1);
  }
  for (int i = 0; i < s; ++i) {
    x1 = x1 + dx;
    x2 = x2 - dx;
    y1 = y1 + dy;
    y2 = y2 - dy;
    const int l = Trunc(x1), t = Trunc(y1), r = Trunc(x2), b = Trunc(y2);
    auto channel = [&](int c0, int c1) { return (c0 + MulDiv(i, c1 - c0, s - 1)) / 255.0; };
    boxes.push_back(TBox{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b),
                         channel(GetRValue(kStart), GetRValue(kEnd)), channel(GetGValue(kStart), GetGValue(kEnd)),
                         channel(GetBValue(kStart), GetBValue(kEnd))});
  }
  return boxes;
}

void CairoDraw(cairo_t* cr, TGradientStyle style, const std::vector<TBox>& boxes) {
  for (const TBox& box : boxes) {
    if (box.left == box.right || box.top == box.bottom) continue;
    cairo_set_source_rgb(cr, box.r, box.g, box.b);
    if (style == gsRectangle) {
      cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
    } else {
      cairo_save(cr);
      cairo_translate(cr, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
      cairo_scale(cr, (box.right - box.left) / 2.0, (box.bottom - box.top) / 2.0);
      cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
      cairo_restore(cr);
    }
    cairo_fill(cr);
  }
}

void Gradient(benchmark::State& state, TGradientStyle style, int w, int h, int steps, bool goals) {
  TBitmap bitmap;
  bitmap.SetSize(w, h);
  TCanvas& canvas = *bitmap.Canvas();
  const bool withCairo = style == gsElliptic || style == gsRectangle;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::vector<TBox> boxes;
  if (withCairo) {
    // Cairo's RGB24 pixels are the bitmap's 0x00RRGGBB words: it draws into the same memory.
    if (cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w) != w * 4) {
      state.SkipWithError("cairo wants another row stride");
      return;
    }
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.Data()),
                                                  CAIRO_FORMAT_RGB24, w, h, w * 4);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    boxes = Boxes(style, w, h, steps);
  }
  auto fill = [&] { PaintGradient(bitmap, style, static_cast<uint8_t>(steps), kStart, kEnd, kStart); };
  auto solid = [&] {
    canvas.Brush.SetColor(kStart);
    canvas.FillRect(Rect(0, 0, w, h));
  };
  auto stepByStep = [&] { PaintGradientReference(bitmap, style, static_cast<uint8_t>(steps), kStart, kEnd, kStart); };
  auto cairo = [&] {
    CairoDraw(cr, style, boxes);
    cairo_surface_flush(surface);
  };
  // Once each before timing, so that the pages are touched and the caches warm.
  fill(), solid(), stepByStep();
  if (withCairo) cairo();

  bench::TComparison compare(state, bench::TStatistic::Best);
  auto timed = [](auto&& work) {
    const double t0 = bench::Now();
    work();
    benchmark::ClobberMemory();
    return bench::Now() - t0;
  };
  bool fillFirst = true;  // which of the two runs first alternates, so neither finds the other's state
  for (auto _ : state) {
    double fillTime = 0, solidTime = 0;
    if (fillFirst) {
      fillTime = timed(fill);
      solidTime = timed(solid);
    } else {
      solidTime = timed(solid);
      fillTime = timed(fill);
    }
    fillFirst = !fillFirst;
    compare.Measured(fillTime);
    compare.Baseline(bench::kSolidFill, solidTime);
    compare.Baseline(bench::kStepByStep, timed(stepByStep));
    if (withCairo) compare.Baseline(bench::kCairo, timed(cairo));
  }
  if (goals) {
    compare.Goal(bench::kSolidFill, 2.0, false);
    if (withCairo) compare.Goal(bench::kCairo, 1.0, true);
  }
  compare.Finish();
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
}

int Register() {
  struct Size {
    int w, h, steps, iterations;
    bool goals;
  };
  // 32 steps: the header's; 255: the most the property allows.
  const Size sizes[] = {{406, 25, 32, 4000, false}, {1920, 1080, 32, 120, true}, {1920, 1080, 255, 12, true}};
  for (const Size& size : sizes) {
    for (int s = gsNone; s <= gsHorizCenter; ++s) {
      const auto style = static_cast<TGradientStyle>(s);
      const bool centre = style == gsVertCenter || style == gsHorizCenter;
      if (size.steps == 255 && (style == gsNone || centre)) continue;  // steps change nothing there
      const std::string name = std::string("gradient/") + StyleName(style) + "/" + std::to_string(size.w) + "x" +
                               std::to_string(size.h) + (style == gsNone || centre ? "" : "/steps:" + std::to_string(size.steps));
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        Gradient(state, style, size.w, size.h, size.steps, size.goals);
      })->UseManualTime()->Iterations(size.iterations)->Unit(benchmark::kMicrosecond);
    }
  }
  return 0;
}

[[maybe_unused]] const int registered = Register();

}  // namespace
