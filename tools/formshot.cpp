// formshot: a form viewer. Reads a form description (one control, or a form with controls), lays
// it out on the headless screen, paints it and writes the picture as PNG.
//
//   formshot [--press NAME] [--focus NAME] [--picture NAME=FILE.bmp] FORM_FILE OUT.png
//   formshot --gallery OUT.png
//
// A single control is drawn alone: the picture is exactly its Width x Height. --press holds the
// left mouse button down on a control, --focus then gives another the keyboard focus, --picture loads a BMP
// into a TImage. Pixels that no drawing step paints keep a new bitmap's white.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "controls/Register.h"
#include "platform/forms/Application.h"
#include "platform/forms/Image.h"
#include "platform/forms/LayoutForm.h"
#include "platform/forms/StandardClasses.h"
#include "platform/graphics/Png.h"
#include "platform/screen/headless/HeadlessScreen.h"
#include "platform/streaming/FormDescription.h"

namespace {

// Prints both command forms to stderr and returns 2, which main passes on as the exit code for bad
// arguments; failures while reading, building or drawing exit with 1 instead.
int Usage() {
  std::fprintf(stderr,
               "usage: formshot [--press NAME] [--focus NAME] [--picture NAME=FILE.bmp] FORM_FILE OUT.png\n"
               "       formshot --gallery OUT.png\n");
  return 2;
}

// Reads the whole file in binary mode, so BMP bytes pass through unchanged; returns false only
// when the file cannot be opened, and then leaves out untouched.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// The class named on the description's first "object" line.
std::string OuterClass(const std::string& text) {
  // Splits the text on whitespace and takes the second word after the first "object" as the class.
  // With no "object" word, or text ending right after it, the result is empty, which main turns
  // into a plain TForm.
  std::istringstream in(text);
  std::string word, name, cls;
  while (in >> word) {
    if (word == "object") {
      in >> name >> cls;
      return cls;
    }
  }
  return {};
}

// Gives null both when no component has the name and when it is not a TControl, so callers report
// both cases as a missing control.
TControl* Find(TForm& form, const std::string& name) {
  TComponent* c = form.FindComponent(name);
  return dynamic_cast<TControl*>(c);
}

// The order matters. The form is shown and its messages processed before any press, so controls
// have their places. Presses come next, each processed before the next one. Focus follows all
// presses, and a last round of messages lets the final painting reach the window's picture before
// it is written. The first missing control stops the run with no PNG written.
bool Render(THeadlessScreen& screen, TApplication& app, TForm& form, const std::vector<std::string>& press,
            const std::vector<std::string>& focus, const std::string& out) {
  form.Show();
  app.ProcessMessages();
  for (const auto& name : press) {
    TControl* c = Find(form, name);
    if (!c) {
      std::fprintf(stderr, "formshot: no control %s to press\n", name.c_str());
      return false;
    }
    // Presses at the centre of the control's form rectangle. For the gallery's Down button (200,
    // 250, 100 x 29) that is x = 200 + 50 = 250 and y = 250 + 29 / 2 = 264.
    TRect r = c->FormRect();
    screen.MouseDown(form.Handle(), r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    app.ProcessMessages();
    // The button stays down without the capture, so the next press reaches its own control.
    c->SetMouseCapture(false);
  }
  app.ProcessMessages();
  for (const auto& name : focus) {
    auto* w = dynamic_cast<TWinControl*>(Find(form, name));
    if (!w) {
      std::fprintf(stderr, "formshot: no windowed control %s to focus\n", name.c_str());
      return false;
    }
    w->SetFocus();
  }
  app.ProcessMessages();
  // The picture is taken from the headless screen's record of the form's window; a missing window
  // counts as a write failure.
  const auto* window = screen.Window(form.Handle());
  if (!window || !WritePng(window->Picture, out)) {
    std::fprintf(stderr, "formshot: cannot write %s\n", out.c_str());
    return false;
  }
  return true;
}

void AddLabel(TForm& form, int x, int y, int w, int h, const std::string& caption, TGradientStyle gs,
              TTextStyle ts = tsRaised, TShadeType shade = stLight, int bevel = 1, TAlignment align = taCenter,
              bool enabled = true) {
  auto* l = new TLabelGX(&form);
  l->SetParent(&form);
  l->SetBounds(x, y, w, h);
  l->SetGradientStyle(gs);
  l->SetTextStyle(ts);
  l->SetTextShadeType(shade);
  l->SetBevelWidth(static_cast<uint8_t>(bevel));
  l->SetAlignment(align);
  l->SetEnabled(enabled);
  l->SetCaption(caption);
}

TButtonGX* AddButton(TForm& form, const std::string& name, int x, int y, const std::string& caption) {
  auto* b = new TButtonGX(&form);
  b->SetName(name);
  b->SetParent(&form);
  b->SetBounds(x, y, 100, 29);
  b->SetCaption(caption);
  return b;
}

// Builds a fixed form showing label gradients, text styles, bevels and several button states, then
// renders it with three buttons held down and one focused.
int Gallery(const std::string& out) {
  THeadlessScreen screen;
  TApplication app(&screen);
  auto* form = new TLayoutForm("TGallery");
  app.AdoptForm(form);
  TFont f;
  f.Name = "MS Sans Serif";
  f.Height = -13;
  f.Style.Include(fsBold);
  f.Color = clWhite;
  form->SetFont(f);
  form->SetColor(clGray);
  // 770 wide: four columns 190 apart from x = 10, each 180 wide, so the last one ends at 10 + 3 *
  // 190 + 180 = 760, leaving a 10-pixel margin.
  form->SetBounds(0, 0, 4 * 190 + 10, 400);

  const char* styles[] = {"gsNone", "gsHorizontal", "gsVertical", "gsElliptic", "gsRectangle", "gsVertCenter",
                          "gsHorizCenter"};
  // i % 4 picks the column and i / 4 the row. Styles 0 to 3 fill y = 10, and 4 to 6 take the first
  // three slots at y = 50, leaving x = 580, y = 50 for the disabled label below. The cast uses i
  // as the style value, so each name labels the right style only while the list follows that
  // order.
  for (int i = 0; i < 7; ++i)
    AddLabel(*form, 10 + (i % 4) * 190, 10 + (i / 4) * 40, 180, 32, styles[i], static_cast<TGradientStyle>(i));
  AddLabel(*form, 10 + 3 * 190, 50, 180, 32, "Disabled", gsElliptic, tsRaised, stLight, 1, taCenter, false);

  struct {
    const char* caption;
    TTextStyle ts;
    TShadeType shade;
  } texts[] = {{"tsNormal", tsNormal, stLight},
               {"tsRaised stLight", tsRaised, stLight},
               {"tsRaised stHeavy", tsRaised, stHeavy},
               {"tsInset stLight", tsInset, stLight},
               {"tsInset stHeavy", tsInset, stHeavy}};
  // Four text styles fill y = 100, and the fifth wraps to the first column at y = 140.
  for (int i = 0; i < 5; ++i)
    AddLabel(*form, 10 + (i % 4) * 190, 100 + (i / 4) * 40, 180, 32, texts[i].caption, gsVertical, texts[i].ts,
             texts[i].shade);

  int bevels[] = {0, 1, 2, 4};
  TAlignment aligns[] = {taLeftJustify, taCenter, taRightJustify, taCenter};
  for (int i = 0; i < 4; ++i)
    AddLabel(*form, 10 + i * 190, 190, 180, 32, "Bevel " + std::to_string(bevels[i]), gsHorizontal, tsRaised,
             stLight, bevels[i], aligns[i]);

  AddButton(*form, "Up", 10, 250, "Up");
  AddButton(*form, "Down", 200, 250, "Down");
  AddButton(*form, "Focused", 390, 250, "Focused");
  AddButton(*form, "Disabled", 580, 250, "Disabled")->SetEnabled(false);
  auto* none = AddButton(*form, "NoneDown", 10, 300, "gsNone down");
  none->SetGradientStyle(gsNone);
  auto* noswap = AddButton(*form, "NoSwapDown", 200, 300, "No swap down");
  noswap->SetSwapColors(false);
  auto* ell = AddButton(*form, "Elliptic", 390, 300, "gsElliptic");
  ell->SetGradientStyle(gsElliptic);
  auto* inset = AddButton(*form, "Inset", 580, 300, "tsInset");
  inset->SetTextStyle(tsInset);
  inset->SetTextShadeType(stHeavy);

  // Up and Disabled stay untouched, so the picture shows up, down, focused and disabled buttons
  // side by side.
  return Render(screen, app, *form, {"Down", "NoneDown", "NoSwapDown"}, {"Focused"}, out) ? 0 : 1;
}

}  // namespace

// A flag that needs a value takes the next argument. A trailing --press with nothing after it
// falls through to the dash check and gives the usage message. Any other argument is collected as
// a file.
int main(int argc, char** argv) {
  std::vector<std::string> press, focus, pictures, files;
  bool gallery = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--gallery") {
      gallery = true;
    } else if ((a == "--press" || a == "--focus" || a == "--picture") && i + 1 < argc) {
      (a == "--press" ? press : a == "--focus" ? focus : pictures).push_back(argv[++i]);
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  // Registration comes before any description is read, so FindClass and the readers can resolve
  // the class names.
  RegisterStandardClasses();
  RegisterGXControls();
  // In gallery mode --press, --focus and --picture are accepted but ignored.
  if (gallery) {
    if (files.size() != 1) return Usage();
    return Gallery(files[0]);
  }
  if (files.size() != 2) return Usage();
  std::string text;
  if (!ReadFile(files[0], text)) {
    std::fprintf(stderr, "formshot: cannot read %s\n", files[0].c_str());
    return 1;
  }
  try {
    THeadlessScreen screen;
    TApplication app(&screen);
    std::string cls = OuterClass(text);
    const TClassInfo* info = FindClass(cls);
    TForm* form = nullptr;
    // A registered, creatable class other than TForm is drawn as a lone control. Anything else,
    // including an unknown class, is read as the form itself under that class name.
    if (info && info->Create && cls != "TForm") {
      // One control, alone on a form of exactly its size.
      form = new TLayoutForm("TForm");
      app.AdoptForm(form);
      TComponent* c = ReadNewComponent(text, form, form, false);
      auto* control = dynamic_cast<TControl*>(c);
      if (!control) {
        std::fprintf(stderr, "formshot: %s is not a control\n", cls.c_str());
        return 1;
      }
      // Puts the control at 0,0 and sizes the form to match, so the PNG is exactly the control's
      // Width x Height.
      control->SetBounds(0, 0, control->Width(), control->Height());
      form->SetBounds(0, 0, control->Width(), control->Height());
      if (!control->Name().empty()) control->SetName(control->Name());
    } else {
      form = new TLayoutForm(cls.empty() ? "TForm" : cls);
      app.AdoptForm(form);
      ReadComponent(text, *form, false);
    }
    // Each entry is NAME=FILE. A missing '=' leaves image null, and the || chain then stops before
    // p.substr(eq + 1) runs. A name that is not a TImage, an unreadable file or a rejected BMP all
    // exit with 1 before anything is drawn.
    for (const auto& p : pictures) {
      auto eq = p.find('=');
      std::string bytes;
      auto* image = eq == std::string::npos ? nullptr : dynamic_cast<TImage*>(form->FindComponent(p.substr(0, eq)));
      if (!image || !ReadFile(p.substr(eq + 1), bytes) ||
          !image->LoadFromBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        std::fprintf(stderr, "formshot: cannot load picture %s\n", p.c_str());
        return 1;
      }
    }
    return Render(screen, app, *form, press, focus, files[1]) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "formshot: %s\n", e.what());
    return 1;
  }
}
