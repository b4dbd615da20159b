/*
 * Builds a fixed dialog that sizes itself to its text. The constructor measures the lines
 * SplitLines yields, sets the form's bounds and places one centred OK button. PaintWindow draws
 * the same lines. The button, Enter, Space and Escape all end in Close, which sets the flag Closed
 * reports and hides the form.
 */
#include "platform/forms/MessageBox.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  // getline drops a final empty piece, so "a" followed by one newline gives one line; a CR before
  // each newline is cut so CRLF text measures the same.
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Empty text still yields one empty line, so the box keeps the height of one line.
  if (lines.empty()) lines.emplace_back();
  return lines;
}

// The box's OK button: a plain push button of the platform.
class TMsgButton : public TCustomControl {
 public:
  TMsgButton(TMessageBoxForm* box) : TCustomControl(box), box_(box) {
    SetParent(box);
    SetTabStop(true);
    SetCaption("OK");
  }
  const TClassInfo& ClassInfo() const override { return box_->ClassInfo(); }

  void Paint() override {
    TCanvas& c = Canvas();
    int w = Width(), h = Height();
    bool down = down_;
    c.Brush.SetColor(clBtnFace);
    c.FillRect({0, 0, w, h});
    c.Pen.Style = psSolid;
    c.Pen.Width = 1;
    // A thicker outer frame marks the default button.
    c.Pen.Color = clWindowFrame;
    c.Rectangle(0, 0, w, h);
    // Swapping the light and dark edges makes the button look sunk while it is held.
    TColor light = down ? clBtnShadow : clBtnHighlight;
    TColor dark = down ? clBtnHighlight : clBtnShadow;
    c.Pen.Color = light;
    c.Polyline({{1, h - 2}, {1, 1}, {w - 1, 1}});
    c.Pen.Color = dark;
    c.Polyline({{w - 2, 1}, {w - 2, h - 2}, {0, h - 2}});
    c.Font = Font();
    c.Font.Color = clBtnText;
    c.Brush.SetStyle(bsClear);
    // The caption moves one pixel down and right while pressed.
    int off = down ? 1 : 0;
    c.TextOut((w - c.TextWidth(Caption())) / 2 + off, (h - c.TextHeight(Caption())) / 2 + off, Caption());
    c.Brush.SetStyle(bsSolid);
    if (Focused()) {
      c.Pen.Style = psDot;
      c.Pen.Color = clBlack;
      c.Brush.SetStyle(bsClear);
      c.Rectangle(4, 4, w - 4, h - 4);
      c.Pen.Style = psSolid;
      c.Brush.SetStyle(bsSolid);
    }
  }
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    TCustomControl::MouseDown(b, s, x, y);
    if (b == mbLeft) {
      down_ = true;
      SetFocus();
      Invalidate();
    }
  }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    TCustomControl::MouseUp(b, s, x, y);
    if (b == mbLeft) {
      down_ = false;
      Invalidate();
    }
  }
  void Click() override { box_->Close(); }
  void KeyDown(uint16_t& key, TShiftState shift) override {
    TCustomControl::KeyDown(key, shift);
    if (key == VK_SPACE || key == VK_RETURN) box_->Close();
  }

 private:
  TMessageBoxForm* box_;
  bool down_ = false;
};

}  // namespace

TMessageBoxForm::TMessageBoxForm(const std::string& text, const std::string& caption) : TForm(nullptr), text_(text) {
  IsDialog = true;
  BorderStyle = bsDialog;
  BorderIcons = 1 << biSystemMenu;
  Position = poScreenCenter;
  SetDialogText(text);
  TFont f;
  f.Name = "MS Sans Serif";
  f.Height = -11;
  f.Color = clWindowText;
  SetFont(f);
  SetColor(clBtnFace);
  SetCaption(caption);

  TBitmap scratch;
  scratch.SetSize(1, 1);
  scratch.Canvas()->Font = Font();
  int textW = 0;
  auto lines = SplitLines(text);
  int lineH = scratch.Canvas()->TextHeight("Ag");
  for (const auto& l : lines) textW = std::max(textW, scratch.Canvas()->TextWidth(l));
  int clientW = std::max({textW + 2 * kMargin, kButtonWidth + 2 * kMargin, 160});
  int textH = lineH * static_cast<int>(lines.size());
  // Margin, text, margin, the button and 12 pixels below it.
  int clientH = kMargin + textH + kMargin + kButtonHeight + 12;
  SetBounds(0, 0, clientW, clientH);

  auto* ok = new TMsgButton(this);
  ok->SetName("OK");
  // Centred 12 pixels above the bottom edge: for a client width of 232, Left is (232 - 75) / 2 =
  // 78.
  ok->SetBounds((clientW - kButtonWidth) / 2, clientH - kButtonHeight - 12, kButtonWidth, kButtonHeight);
}

void TMessageBoxForm::Close() {
  closed_ = true;
  Hide();
}

void TMessageBoxForm::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGKEY && (m.WParam == VK_RETURN || m.WParam == VK_ESCAPE)) {
    Close();
    // The message is answered with 1 and not passed on to TForm.
    m.Result = 1;
    return;
  }
  TForm::WndProc(m);
}

void TMessageBoxForm::PaintWindow(TBitmap& surface, TPoint origin, const TRect& clip) {
  TCanvas c;
  c.Bind(&surface, origin, clip);
  c.Font = Font();
  // A clear brush lets the form's face colour show behind the text; each line's top is the
  // previous line's top plus its height.
  c.Brush.SetStyle(bsClear);
  int y = kMargin;
  for (const auto& line : SplitLines(text_)) {
    c.TextOut(kMargin, y, line);
    y += c.TextHeight(line);
  }
}

const TClassInfo& TMessageBoxForm::ClassInfo() const {
  // Named TMessageForm, with no factory and no properties.
  static const TClassInfo info{"TMessageForm", nullptr, {}};
  return info;
}
