/*
 * Checks TLabelGX: the values it is built with and their stored defaults, the order of its
 * published properties, setters that compare before asking for a repaint, Steps refusing values
 * below two, its painted pictures, its form text when written and read, and its accelerator. The
 * fixture builds a named label on a harness form; tests then drive the harness in order, showing
 * the form, reading its repaint flag and painting with PaintNow or ProcessMessages. Painted areas
 * taken with h.Area are compared through Differences with pictures from Compose, so any pixel off
 * by any amount fails.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GXHarness.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "controls/Register.h"
#include "platform/streaming/FormDescription.h"

namespace {

// The twelve properties the label adds; SettersCompareThenInvalidate expects exactly one present
// per entry, so the count matters as well as the names.
const std::vector<std::string> kOwnProperties = {"Steps",        "BevelWidth",   "DisableColor", "BtnHiliteClr",
                                                 "BtnShadowClr", "TxtHiliteClr", "TxtShadowClr", "BeginColor",
                                                 "EndColor",     "GradientStyle", "TextStyle",   "TextShadeType"};

// The published names in order, with the font's sub-properties counted as one "Font".
std::vector<std::string> PublishedNames(const TClassInfo& info) {
  // Consecutive Font.* entries collapse into one "Font" by comparing each name with the last one
  // kept; Font.Name, Font.Size, Font.Color give a single "Font". rfind from position 0 tests only
  // for the prefix.
  std::vector<std::string> names;
  for (const TPropInfo& p : info.Props.Items()) {
    std::string n = p.Name.rfind("Font.", 0) == 0 ? "Font" : p.Name;
    if (names.empty() || names.back() != n) names.push_back(n);
  }
  return names;
}

// A value of the property's type that differs from v.
TValue Other(const TPropInfo& p, const TValue& v) {
  // The result always differs from v: Booleans flip; enums step to the next name and wrap, so with
  // three names ordinal 2 gives 0; colours XOR three bytes with nonzero values; anything else
  // toggles between 200 and 201. Both 200 and 201 are at least two, so Steps accepts them.
  switch (p.Type) {
    case TPropType::Boolean: return {v.Ord ? 0 : 1, {}};
    case TPropType::Enum: return {(v.Ord + 1) % static_cast<int64_t>(p.EnumNames.size()), {}};
    case TPropType::Color: return {v.Ord ^ 0x102030, {}};
    default: return {v.Ord == 200 ? 201 : 200, {}};
  }
}

class LabelGX : public ::testing::Test {
 protected:
  // The label is created with the form as owner and never deleted by the tests. The name Lheader
  // is the one expected in the written form text.
  LabelGX() {
    label = new TLabelGX(h.form);
    label->SetName("Lheader");
    label->SetParent(h.form);
  }
  TRect Bounds() const { return label->BoundsRect(); }

  // h is declared before label, so the form exists when the constructor body uses h.form.
  TGXHarness h;
  TLabelGX* label;
};

}  // namespace

TEST_F(LabelGX, AsBuilt) {
  EXPECT_EQ(label->Width(), 65);
  EXPECT_EQ(label->Height(), 17);
  EXPECT_FALSE(label->AutoSize());
  EXPECT_TRUE(label->ShowAccelChar());
  EXPECT_TRUE(label->ControlStyle & csOpaque);
  // No paint has happened yet, so the label's paint bitmap is still empty.
  EXPECT_EQ(label->PaintBitmap().Width(), 0);

  struct Expect {
    const char* name;
    int64_t value;
  } expected[] = {{"Steps", 32},           {"BevelWidth", 1},          {"DisableColor", 0x808080},
                  {"BtnHiliteClr", 0xFFFFFF}, {"BtnShadowClr", 0},        {"TxtHiliteClr", 0},
                  {"TxtShadowClr", 0xFFFFFF}, {"BeginColor", 0xC0C0C0},  {"EndColor", 0},
                  {"GradientStyle", gsElliptic}, {"TextStyle", tsRaised}, {"TextShadeType", stLight}};
  // Each own property must read its constructor value both live and as its stored Default; that
  // equality is why written form text leaves these properties out.
  const TPropertyList& props = label->ClassInfo().Props;
  for (const Expect& e : expected) {
    const TPropInfo* p = props.Find(e.name);
    ASSERT_NE(p, nullptr) << e.name;
    EXPECT_EQ(p->Get(*label).Ord, e.value) << e.name;
    EXPECT_EQ(p->Default, e.value) << e.name << ": the stored default is the constructor's value";
  }
}

TEST_F(LabelGX, PublishedInOrder) {
  const std::vector<std::string> expected = {
      "Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Steps", "BevelWidth", "DisableColor",
      "BtnHiliteClr", "BtnShadowClr", "TxtHiliteClr", "TxtShadowClr", "BeginColor", "EndColor", "GradientStyle",
      "TextStyle", "TextShadeType", "Align", "Alignment", "AutoSize", "Caption", "Color", "DragCursor", "DragMode",
      "Enabled", "FocusControl", "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu",
      "ShowAccelChar", "ShowHint", "Transparent", "Layout", "Visible", "WordWrap", "OnClick", "OnDblClick",
      "OnDragDrop", "OnDragOver", "OnEndDrag", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"};
  EXPECT_EQ(PublishedNames(label->ClassInfo()), expected);
}

// Every own property: the value it already has requests no repaint; another value is stored and
// requests one, without painting.
TEST_F(LabelGX, SettersCompareThenInvalidate) {
  // Presents are counted from after the first paint, so only the paints below count.
  h.Show();
  const int presents = h.Presents();
  for (const std::string& name : kOwnProperties) {
    const TPropInfo* p = label->ClassInfo().Props.Find(name);
    ASSERT_NE(p, nullptr) << name;
    const TValue v = p->Get(*label);
    // Setting the value the property already holds must leave the repaint flag clear.
    p->Set(*label, v);
    EXPECT_FALSE(h.RepaintRequested()) << name << " set to its own value";
    const TValue w = Other(*p, v);
    p->Set(*label, w);
    EXPECT_EQ(p->Get(*label), w) << name;
    EXPECT_TRUE(h.RepaintRequested()) << name << " changed";
    // Painting now clears the request, so the next property starts from a clear flag; one paint
    // per changed property gives the final count.
    h.PaintNow();
  }
  EXPECT_EQ(h.Presents(), presents + static_cast<int>(kOwnProperties.size()));
}

TEST_F(LabelGX, StepsBelowTwoAreRefusedOtherValuesStored) {
  h.Show();
  // 0 and 1 leave Steps at its built value of 32 and ask for no repaint.
  for (uint8_t refused : {0, 1}) {
    label->SetSteps(refused);
    EXPECT_EQ(label->Steps(), 32);
    EXPECT_FALSE(h.RepaintRequested());
  }
  label->SetSteps(2);
  EXPECT_EQ(label->Steps(), 2);
  EXPECT_TRUE(h.RepaintRequested());
  h.PaintNow();

  // Zero and out-of-range ordinals (200 for a gradient style, 9 for a text style) are stored as
  // given; only Steps has a lower bound.
  label->SetBevelWidth(0);
  EXPECT_EQ(label->BevelWidth(), 0);
  label->SetGradientStyle(static_cast<TGradientStyle>(200));
  EXPECT_EQ(label->GradientStyle(), 200);
  label->SetTextStyle(static_cast<TTextStyle>(9));
  EXPECT_EQ(label->TextStyle(), 9);
  EXPECT_TRUE(h.RepaintRequested());
}

TEST_F(LabelGX, CaptionAndEnabledRequestARepaint) {
  // The caption is set before the form shows, so setting "one" again changes nothing.
  label->SetCaption("one");
  h.Show();
  label->SetCaption("one");
  EXPECT_FALSE(h.RepaintRequested());
  label->SetCaption("two");
  EXPECT_TRUE(h.RepaintRequested());
  EXPECT_EQ(label->Width(), 65) << "AutoSize is off";
  h.PaintNow();
  label->SetEnabled(false);
  EXPECT_TRUE(h.RepaintRequested());
  h.PaintNow();
  // The label asks for no erasing of its background.
  EXPECT_EQ(label->Perform(WM_ERASEBKGND), 0);
}

// The main window's header: the defaults, 406 x 25, centred caption in the window's font.
TEST_F(LabelGX, HeaderAtItsDefaults) {
  label->SetBounds(7, 5, 406, 25);
  label->SetAlignment(taCenter);
  label->SetCaption("Orvalet - Dansk");
  h.form->SetClientSize(421, 60);
  h.Show();

  // Beyond the style and step count, the expected picture keeps TComposition's own values, and the
  // caption is centred to match.
  TComposition k;
  k.Style = gsElliptic;
  k.Steps = 32;
  k.Caption.Caption = "Orvalet - Dansk";
  k.Caption.Alignment = taCenter;
  const auto picture = h.Area(Bounds());
  EXPECT_EQ(Differences(picture, Compose(406, 25, WindowFont(), k)), 0);

  // Seen on its own: a white and black bevel, a white bold caption centred over a black copy one
  // pixel up and to the left.
  auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * 406 + x]; };
  // Top-left is the white bevel's corner, bottom-right the black one's.
  EXPECT_EQ(at(0, 0), 0xFFFFFFu);
  EXPECT_EQ(at(405, 24), 0x000000u);
  // The scan skips the one-pixel bevel and records the horizontal extent of the white caption
  // face.
  int left = 406, right = -1, faces = 0;
  for (int y = 1; y < 24; ++y)
    for (int x = 1; x < 405; ++x)
      if (at(x, y) == 0xFFFFFFu) {
        ++faces;
        left = std::min(left, x);
        right = std::max(right, x);
        // The pixel up and to the left of each white face pixel is either more face or the black
        // copy behind it.
        const uint32_t below = at(x - 1, y - 1);
        EXPECT_TRUE(below == 0xFFFFFFu || below == 0x000000u) << x << "," << y;
      }
  EXPECT_GT(faces, 50);
  // Centring compares the left margin with the right one, 405 - right; left 150 and right 253 give
  // 150 against 152, within the limit of 2.
  EXPECT_LE(std::abs(left - (405 - right)), 2) << "centred: " << left << ".." << right;
}

TEST_F(LabelGX, DisabledKeepsItsEmbossingWithTheFaceInDisableColor) {
  label->SetBounds(0, 0, 120, 24);
  label->SetCaption("Off");
  label->SetEnabled(false);
  h.Show();
  TComposition k;
  k.Style = gsElliptic;
  k.Steps = 32;
  k.Caption.Caption = "Off";
  k.Caption.Enabled = false;
  k.Caption.DisableColor = clGray;
  k.Caption.Alignment = taLeftJustify;
  EXPECT_EQ(Differences(h.Area(Bounds()), Compose(120, 24, WindowFont(), k)), 0);
}

// Inherited properties the paint does not honour leave the picture as it is.
TEST(LabelGXPaint, IgnoredInheritedPropertiesChangeNothing) {
  struct Variant {
    const char* name;
    void (*apply)(TLabelGX&);
  } variants[] = {
      {"plain", [](TLabelGX&) {}},
      {"Transparent", [](TLabelGX& l) { l.SetTransparent(true); }},
      {"Layout bottom", [](TLabelGX& l) { l.SetLayout(tlBottom); }},
      {"WordWrap", [](TLabelGX& l) { l.SetWordWrap(true); }},
      {"Color", [](TLabelGX& l) { l.SetColor(clRed); }},
      {"ShowAccelChar off", [](TLabelGX& l) { l.SetShowAccelChar(false); }},
  };
  // Empty until the first variant, plain, fills it; every later variant must match that picture.
  // Each variant has its own harness and form.
  std::vector<uint32_t> plain;
  for (const Variant& v : variants) {
    TGXHarness h;
    auto* label = new TLabelGX(h.form);
    label->SetParent(h.form);
    label->SetBounds(4, 4, 90, 22);
    // The caption holds "&&" and is too long for 90 pixels, so the WordWrap and ShowAccelChar
    // variants would change the picture if the paint honoured them.
    label->SetCaption("A long caption && more words than fit");
    v.apply(*label);
    h.Show();
    auto picture = h.Area(label->BoundsRect());
    if (plain.empty()) plain = picture;
    EXPECT_EQ(Differences(picture, plain), 0) << v.name;
  }
}

// After a change of size the next paint covers exactly the new area; the old area shows the form.
TEST_F(LabelGX, ResizedLabelRepaintsItsNewArea) {
  label->SetBounds(10, 10, 150, 30);
  label->SetCaption("Size");
  h.Show();
  label->SetBounds(10, 10, 100, 20);
  h.app.ProcessMessages();
  // After the messages are processed the paint bitmap follows the new size, not the old 150 x 30.
  EXPECT_EQ(label->PaintBitmap().Width(), 100);
  EXPECT_EQ(label->PaintBitmap().Height(), 20);
  TComposition k;
  k.Style = gsElliptic;
  k.Steps = 32;
  k.Caption.Caption = "Size";
  k.Caption.Alignment = taLeftJustify;
  EXPECT_EQ(Differences(h.Area(Bounds()), Compose(100, 20, WindowFont(), k)), 0);
  // Each point lies inside the old bounds but outside the new ones: right of the new width, the
  // old bottom-right corner, and just below the new height. All must show the form's gray.
  const uint32_t gray = ColorToPixel(clGray);
  for (TPoint p : {TPoint{110, 10}, TPoint{159, 39}, TPoint{10, 30}})
    EXPECT_EQ(h.Picture().Pixel(p.X, p.Y), gray) << p.X << "," << p.Y;
}

// Stored defaults: AutoSize's stored default is True, but a label is built with it off.
TEST_F(LabelGX, WrittenAsBuiltAndReadWithoutAutoSize) {
  // Only AutoSize is written, because its value differs from its stored default of True; every
  // other property equals its default.
  EXPECT_EQ(WriteComponent(*label),
            "object Lheader: TLabelGX\n"
            "  Left = 0\n"
            "  Top = 0\n"
            "  Width = 65\n"
            "  Height = 17\n"
            "  AutoSize = False\n"
            "end\n");
  // The classes are registered first so that the class name in the text can be resolved.
  RegisterGXControls();
  // The text has no AutoSize line, yet the label stays unsized and keeps its width of 300, so
  // reading does not apply the stored default.
  auto* read = dynamic_cast<TLabelGX*>(ReadNewComponent(
      "object L2: TLabelGX\n  Width = 300\n  Height = 25\n  Caption = 'Short'\nend\n", h.form, h.form));
  ASSERT_NE(read, nullptr);
  EXPECT_FALSE(read->AutoSize());
  EXPECT_EQ(read->Width(), 300);
  EXPECT_EQ(read->Height(), 25);
  EXPECT_EQ(read->Parent(), h.form);

  // With AutoSize read as True the label shrinks to its short caption, below the 300 in the text.
  auto* sized = dynamic_cast<TLabelGX*>(ReadNewComponent(
      "object L3: TLabelGX\n  Width = 300\n  AutoSize = True\n  Caption = 'Short'\nend\n", h.form, h.form));
  ASSERT_NE(sized, nullptr);
  EXPECT_TRUE(sized->AutoSize());
  EXPECT_LT(sized->Width(), 300) << "AutoSize on sizes the label to its caption";
}

// A form with two buttons (the first takes the focus) and a label above them.
struct TAccelForm {
  // Members are built in declaration order: the harness first, then the two buttons through
  // Button, which uses h.form, so the first button is created before the target.
  TGXHarness h;
  TButtonGX* first = Button(10);
  TButtonGX* target = Button(100);
  TLabelGX* label = new TLabelGX(h.form);

  TAccelForm() {
    label->SetParent(h.form);
    label->SetBounds(10, 10, 150, 25);
  }
  TButtonGX* Button(int left) {
    auto* button = new TButtonGX(h.form);
    button->SetParent(h.form);
    button->SetBounds(left, 60, 77, 29);
    return button;
  }
};

// The accelerator: with ShowAccelChar on, Alt and the character after the caption's '&' move the
// focus to FocusControl; nothing else does.
TEST(LabelGXAccelerator, AltAndTheUnderlinedCharacterFocusTheFocusControl) {
  struct Case {
    const char* name;
    const char* caption;
    uint16_t key;
    bool showAccelChar, enabled, linked;
    bool focusMoves;
  } cases[] = {
      {"Alt+F", "&Folder", 'F', true, true, true, true},
      {"Alt+O, later in the caption", "F&older", 'O', true, true, true, true},
      {"another letter", "&Folder", 'G', true, true, true, false},
      {"ShowAccelChar off", "&Folder", 'F', false, true, true, false},
      {"disabled label", "&Folder", 'F', true, false, true, false},
      {"no FocusControl", "&Folder", 'F', true, true, false, false},
      {"'&&' is an ampersand", "&&Folder", 'F', true, true, true, false},
  };
  for (const Case& c : cases) {
    TAccelForm f;
    TGXHarness& h = f.h;
    TButtonGX* first = f.first;
    TButtonGX* target = f.target;
    TLabelGX* label = f.label;
    label->SetCaption(c.caption);
    label->SetShowAccelChar(c.showAccelChar);
    label->SetEnabled(c.enabled);
    if (c.linked) label->SetFocusControl(target);
    h.Show();
    // The first button must hold the focus before the key, or a focus that never moved could not
    // be told from one moved back.
    ASSERT_EQ(h.form->ActiveControl(), first) << c.name;
    // The key goes down with only Alt held, as the user's Alt plus the letter would send it.
    h.screen.KeyDown(h.Window(), c.key, ssAlt, 0, false);
    h.app.ProcessMessages();
    EXPECT_EQ(h.form->ActiveControl(), c.focusMoves ? target : first) << c.name;
  }
}

// A focus control freed before its label: the label lets go of it, and its accelerator then does
// nothing (it never reaches the freed control).
TEST(LabelGXAccelerator, AFreedFocusControlIsLetGo) {
  TAccelForm f;
  TGXHarness& h = f.h;
  TButtonGX* first = f.first;
  TButtonGX* target = f.target;
  TLabelGX* label = f.label;
  label->SetCaption("&Folder");
  label->SetFocusControl(target);
  h.Show();
  // The target is freed while the label still refers to it.
  delete target;
  // Freeing the focus control clears the label's reference to it.
  EXPECT_EQ(label->FocusControl(), nullptr);
  h.screen.KeyDown(h.Window(), 'F', ssAlt, 0, false);
  h.app.ProcessMessages();
  // Alt+F then changes nothing: the first button keeps the focus.
  EXPECT_EQ(h.form->ActiveControl(), first);
}
