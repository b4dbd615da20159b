// A form on the headless screen laid out like the program's window, and a temporary folder tree,
// for the tests of the folder list and the drive selector.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/screen/headless/HeadlessScreen.h"

namespace folders_test {

inline TFont WindowFont() {
  TFont f;
  f.Name = "MS Sans Serif";
  f.Height = -13;
  f.Style.Include(fsBold);
  f.Color = clWhite;
  return f;
}

inline uint32_t Px(TColor c) { return ColorToPixel(ColorToRGB(c)); }

// A folder under /tmp that goes away with the object, with every permission restored first.
class TTempTree {
 public:
  TTempTree() {
    char pattern[] = "/tmp/orvdirXXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    root_ = made;
  }
  ~TTempTree() {
    std::error_code ec;
    for (const auto& p : locked_) std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }
  std::string Path(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  std::string Dir(const std::string& rel) const {
    std::filesystem::create_directories(Path(rel));
    return Path(rel);
  }
  std::string File(const std::string& rel) const {
    std::ofstream(Path(rel)) << "x";
    return Path(rel);
  }
  void Link(const std::string& target, const std::string& rel) const {
    std::filesystem::create_symlink(target, Path(rel));
  }
  void Lock(const std::string& rel) {
    chmod(Path(rel).c_str(), 0);
    locked_.push_back(Path(rel));
  }

 private:
  std::string root_;
  std::vector<std::string> locked_;
};

class TFormHarness {
 public:
  TFormHarness() {
    form = new TForm(nullptr);
    app.AdoptForm(form);
    form->SetClientSize(421, 460);
    form->SetFont(WindowFont());
    form->SetColor(clGray);
  }

  void Show() {
    form->Show();
    app.ProcessMessages();
  }
  const TBitmap& Picture() const { return screen.Window(form->Handle())->Picture; }
  uint32_t Pixel(const TControl& c, int x, int y) const {
    TRect r = c.FormRect();
    return Picture().Pixel(r.Left + x, r.Top + y);
  }
  // Whether any pixel of a rectangle of the control is px.
  bool Has(const TControl& c, const TRect& area, uint32_t px) const {
    for (int y = area.Top; y < area.Bottom; ++y)
      for (int x = area.Left; x < area.Right; ++x)
        if (Pixel(c, x, y) == px) return true;
    return false;
  }

  // A click at a point of a control; the clock moves on first, so clicks never pair up into a
  // double-click by accident.
  void Click(const TControl& c, int x, int y) {
    screen.Advance(1000);
    TRect r = c.FormRect();
    screen.Click(form->Handle(), r.Left + x, r.Top + y);
    app.ProcessMessages();
  }
  void DoubleClick(const TControl& c, int x, int y) {
    screen.Advance(1000);
    TRect r = c.FormRect();
    screen.Click(form->Handle(), r.Left + x, r.Top + y);
    screen.Click(form->Handle(), r.Left + x, r.Top + y);
    app.ProcessMessages();
  }
  void Key(uint16_t key, TShiftState shift = 0) {
    screen.Key(key, shift);
    app.ProcessMessages();
  }

  THeadlessScreen screen;
  TApplication app{&screen};
  TForm* form;
};

}  // namespace folders_test
