// One frame of the main window: the window laid out from its stored layout on the headless
// screen, every control painted and the picture handed to the screen, beside one solid fill of a
// bitmap of the window's size.
#include <fstream>
#include <sstream>
#include <string>

#include "bench/Comparison.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "controls/Register.h"
#include "platform/forms/Application.h"
#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Image.h"
#include "platform/forms/LayoutForm.h"
#include "platform/forms/StandardClasses.h"
#include "platform/screen/headless/HeadlessScreen.h"
#include "platform/streaming/FormDescription.h"

namespace {

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

template <typename T>
T* Find(TForm& form, const char* name) {
  return dynamic_cast<T*>(form.FindComponent(name));
}

void Frame(benchmark::State& state) {
  static const bool registered = (RegisterStandardClasses(), RegisterGXControls(), true);
  (void)registered;
  const std::string app = std::string(ORVALET_SOURCE_DIR) + "/app/";
  std::string layout, logo;
  if (!ReadFile(app + "Pupdate.form", layout) || !ReadFile(app + "Logo.bmp", logo)) {
    state.SkipWithError("cannot read app/Pupdate.form or app/Logo.bmp");
    return;
  }
  THeadlessScreen screen;
  TApplication application(&screen);
  // The main window's layout and published properties, without its code: its controls as stored,
  // with the texts the window looks up in English.
  auto* form = new TLayoutForm("TWupdate");
  application.AdoptForm(form);
  ReadComponent(layout, *form, false);
  auto* header = Find<TLabelGX>(*form, "Lheader");
  auto* exit = Find<TButtonGX>(*form, "Bafslut");
  auto* update = Find<TButtonGX>(*form, "Bupdate");
  auto* image = Find<TImage>(*form, "Ilogin");
  auto* folders = Find<TDirectoryListBox>(*form, "DirectoryListBox1");
  if (!header || !exit || !update || !image || !folders ||
      !image->LoadFromBmp(reinterpret_cast<const uint8_t*>(logo.data()), logo.size())) {
    state.SkipWithError("the stored layout lacks a control of the main window");
    return;
  }
  header->SetCaption("Select the folder of the program to update");
  exit->SetCaption("Exit");
  update->SetCaption("Update");
  folders->SetDirectory(ORVALET_SOURCE_DIR);
  form->Show();
  application.ProcessMessages();

  const int w = form->Width(), h = form->Height();
  state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
  TBitmap plain;
  plain.SetSize(w, h);
  TCanvas& canvas = *plain.Canvas();
  bench::TComparison compare(state, bench::TStatistic::Best);
  for (auto _ : state) {
    double t0 = bench::Now();
    form->Invalidate();
    form->PaintPendingNow();
    compare.Measured(bench::Now() - t0);
    t0 = bench::Now();
    canvas.Brush.SetColor(clGray);
    canvas.FillRect(Rect(0, 0, w, h));
    benchmark::ClobberMemory();
    compare.Baseline(bench::kSolidFill, bench::Now() - t0);
  }
  compare.Finish();
}

BENCHMARK(Frame)->Name("frame/main window")->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
