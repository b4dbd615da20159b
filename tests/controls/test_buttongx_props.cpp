/*
 * Checks the gradient button's properties as published through its class information and as
 * written to and read from form descriptions. The fixture creates a named button on a harness form
 * and registers the gradient controls so that descriptions can name their classes. The tests cover
 * the constructed values and stored defaults, the published order, and setters that request a
 * repaint only on change without painting. They also cover the refusal of Steps below two, the
 * gathering of changes into one paint, the description round trip, unnamed enumeration values, and
 * the line a reading fault reports.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GXHarness.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "controls/Register.h"
#include "platform/streaming/FormDescription.h"

namespace {

// The properties the button adds itself, each with a setter that is expected to compare the new
// value before requesting a repaint.
const std::vector<std::string> kOwnProperties = {
    "Steps",        "BevelWidth",   "FocusColor", "EnableFocus", "DisableColor",  "BtnHiliteClr", "BtnShadowClr",
    "TxtHiliteClr", "TxtShadowClr", "BeginColor", "EndColor",    "SwapColors",    "GradientStyle", "TextStyle",
    "TextShadeType"};

// Lists property names in published order, folding every Font.* sub-property into one Font entry.
// Only a repeat of the previous name is dropped, so Font.Color followed by Font.Name yields a
// single Font.
std::vector<std::string> PublishedNames(const TClassInfo& info) {
  std::vector<std::string> names;
  for (const TPropInfo& p : info.Props.Items()) {
    std::string n = p.Name.rfind("Font.", 0) == 0 ? "Font" : p.Name;
    if (names.empty() || names.back() != n) names.push_back(n);
  }
  return names;
}

// Returns another value of the same kind. A boolean flips, and an enumeration moves to the next
// name and wraps, so ordinal 2 of 3 names becomes 0. A colour has bits changed in each of its
// three bytes by the XOR, and any other value alternates between 200 and 201.
TValue Other(const TPropInfo& p, const TValue& v) {
  switch (p.Type) {
    case TPropType::Boolean: return {v.Ord ? 0 : 1, {}};
    case TPropType::Enum: return {(v.Ord + 1) % static_cast<int64_t>(p.EnumNames.size()), {}};
    case TPropType::Color: return {v.Ord ^ 0x102030, {}};
    default: return {v.Ord == 200 ? 201 : 200, {}};
  }
}

class ButtonGXProps : public ::testing::Test {
 protected:
  ButtonGXProps() {
    button = new TButtonGX(h.form);
    button->SetName("Bupdate");
    button->SetParent(h.form);
    RegisterGXControls();
  }
  TGXHarness h;
  TButtonGX* button;
};

}  // namespace

TEST_F(ButtonGXProps, AsBuilt) {
  EXPECT_EQ(button->Width(), 77);
  EXPECT_EQ(button->Height(), 29);
  EXPECT_TRUE(button->ButtonUp());
  EXPECT_FALSE(button->HasFocus());
  EXPECT_TRUE(button->TabStop());
  EXPECT_TRUE(button->ControlStyle & csOpaque);
  for (auto flag : {csCaptureMouse, csClickEvents, csDoubleClicks}) EXPECT_TRUE(button->ControlStyle & flag);
  EXPECT_FALSE(button->Cancel);
  EXPECT_FALSE(button->Default);
  EXPECT_EQ(button->ModalResult, 0);

  struct Expect {
    const char* name;
    int64_t value;
  } expected[] = {{"Steps", 20},          {"BevelWidth", 1},           {"FocusColor", 0xC0C0C0},
                  {"EnableFocus", 1},     {"DisableColor", 0xC0C0C0},  {"BtnHiliteClr", 0xFFFFFF},
                  {"BtnShadowClr", 0},    {"TxtHiliteClr", 0},         {"TxtShadowClr", 0xFFFFFF},
                  {"BeginColor", 0xC0C0C0}, {"EndColor", 0},           {"SwapColors", 1},
                  {"GradientStyle", gsVertical}, {"TextStyle", tsRaised}, {"TextShadeType", stLight},
                  {"Cancel", 0},          {"Default", 0},              {"ModalResult", 0}};
  const TPropertyList& props = button->ClassInfo().Props;
  for (const Expect& e : expected) {
    const TPropInfo* p = props.Find(e.name);
    ASSERT_NE(p, nullptr) << e.name;
    EXPECT_EQ(p->Get(*button).Ord, e.value) << e.name;
    // Every stored default equals the constructed value, which is why the description written from
    // a new button lists none of these properties.
    EXPECT_EQ(p->Default, e.value) << e.name << ": the stored default is the constructor's value";
  }
}

TEST_F(ButtonGXProps, PublishedInOrder) {
  const std::vector<std::string> expected = {
      "Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "HelpContext", "Steps", "BevelWidth",
      "FocusColor", "EnableFocus", "DisableColor", "BtnHiliteClr", "BtnShadowClr", "TxtHiliteClr", "TxtShadowClr",
      "BeginColor", "EndColor", "SwapColors", "GradientStyle", "TextStyle", "TextShadeType", "Cancel", "Caption",
      "Default", "DragCursor", "DragMode", "Enabled", "Font", "ModalResult", "ParentFont", "ParentShowHint",
      "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver",
      "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
      "OnMouseUp", "OnStartDrag"};
  EXPECT_EQ(PublishedNames(button->ClassInfo()), expected);
}

// For each own property, storing the current value must not request a repaint. Storing another
// value must store it and request a repaint without presenting. PaintNow then presents exactly
// once and clears the request before the next property.
TEST_F(ButtonGXProps, SettersCompareThenInvalidate) {
  h.Show();
  int presents = h.Presents();
  for (const std::string& name : kOwnProperties) {
    const TPropInfo* p = button->ClassInfo().Props.Find(name);
    ASSERT_NE(p, nullptr) << name;
    const TValue v = p->Get(*button);
    p->Set(*button, v);
    EXPECT_FALSE(h.RepaintRequested()) << name << " set to its own value";
    const TValue w = Other(*p, v);
    p->Set(*button, w);
    EXPECT_EQ(p->Get(*button), w) << name;
    EXPECT_TRUE(h.RepaintRequested()) << name << " changed";
    EXPECT_EQ(h.Presents(), presents) << name << ": a setter never paints";
    h.PaintNow();
    EXPECT_EQ(h.Presents(), ++presents);
  }
  // Cancel, Default and ModalResult are plain fields: storing them requests nothing.
  for (const char* name : {"Cancel", "Default", "ModalResult"}) {
    const TPropInfo* p = button->ClassInfo().Props.Find(name);
    p->Set(*button, {1, {}});
    EXPECT_EQ(p->Get(*button).Ord, 1) << name;
    EXPECT_FALSE(h.RepaintRequested()) << name;
  }
}

TEST_F(ButtonGXProps, StepsBelowTwoAreRefusedOtherValuesStored) {
  h.Show();
  // Values 0 and 1 leave the constructed 20 in place and request nothing.
  for (uint8_t refused : {0, 1}) {
    button->SetSteps(refused);
    EXPECT_EQ(button->Steps(), 20);
    EXPECT_FALSE(h.RepaintRequested());
  }
  button->SetSteps(2);
  EXPECT_EQ(button->Steps(), 2);
  EXPECT_TRUE(h.RepaintRequested());
  // Paints now so the repaint requested by Steps does not linger. The remaining setters are
  // checked only for storing values outside their named range as given.
  h.PaintNow();
  button->SetBevelWidth(0);
  EXPECT_EQ(button->BevelWidth(), 0);
  button->SetGradientStyle(static_cast<TGradientStyle>(77));
  EXPECT_EQ(button->GradientStyle(), 77);
  button->SetTextShadeType(static_cast<TShadeType>(5));
  EXPECT_EQ(button->TextShadeType(), 5);
}

// Several changes before the next paint give one paint.
TEST_F(ButtonGXProps, ChangesGatherIntoOnePaint) {
  h.Show();
  const int presents = h.Presents();
  button->SetCaption("Update");
  button->SetBeginColor(clRed);
  button->SetEnabled(false);
  button->SetEnabled(true);
  EXPECT_TRUE(h.RepaintRequested());
  // The four changes, including an enable and a disable that cancel out, lead to a single present;
  // a second round of messages presents nothing more.
  h.app.ProcessMessages();
  EXPECT_EQ(h.Presents(), presents + 1);
  h.app.ProcessMessages();
  EXPECT_EQ(h.Presents(), presents + 1);
  // The erase-background message is answered with 0.
  EXPECT_EQ(button->Perform(WM_ERASEBKGND), 0);
}

TEST_F(ButtonGXProps, WrittenAsBuiltAndReadWithoutTabStop) {
  // As built, only position, size, tab order and TabStop are written, since every own property
  // equals its stored default.
  EXPECT_EQ(WriteComponent(*button),
            "object Bupdate: TButtonGX\n"
            "  Left = 0\n"
            "  Top = 0\n"
            "  Width = 77\n"
            "  Height = 29\n"
            "  TabOrder = 0\n"
            "  TabStop = True\n"
            "end\n");
  // A description without TabStop still yields TabStop on, because the value comes from the
  // constructor and the description lists nothing to change it.
  auto* read = dynamic_cast<TButtonGX*>(
      ReadNewComponent("object B2: TButtonGX\n  Width = 90\n  Height = 30\nend\n", h.form, h.form));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->TabStop());
  auto* off = dynamic_cast<TButtonGX*>(
      ReadNewComponent("object B3: TButtonGX\n  TabStop = False\nend\n", h.form, h.form));
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->TabStop());
  // TabStop off equals the stored default and is left out, so a description written from this
  // button yields one with TabStop on again.
  const std::string written = WriteComponent(*off);
  EXPECT_EQ(written.find("TabStop"), std::string::npos) << written;
  auto* again = dynamic_cast<TButtonGX*>(ReadNewComponent(written, h.form, h.form));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->TabStop());
}

// A form with gradient controls carrying many values, as a form description.
std::string SampleForm() {
  // Builds its own harness so the sample form shares nothing with the test that reads it back. The
  // label caption holds an apostrophe, a hash and a tab, which the description must quote and
  // escape.
  TGXHarness h;
  auto* label = new TLabelGX(h.form);
  label->SetName("Lheader");
  label->SetParent(h.form);
  label->SetBounds(7, 5, 406, 25);
  label->SetAlignment(taCenter);
  label->SetCaption("It's #1\tnow");
  label->SetSteps(64);
  label->SetGradientStyle(gsHorizCenter);
  label->SetTextShadeType(stHeavy);
  label->SetBeginColor(0x00123456);
  label->SetEndColor(clBtnFace);
  auto* button = new TButtonGX(h.form);
  button->SetName("Bupdate");
  button->SetParent(h.form);
  button->SetBounds(316, 407, 77, 29);
  button->SetCaption("Update");
  button->SetBevelWidth(0);
  button->SetSwapColors(false);
  button->SetEnableFocus(false);
  button->SetTextStyle(tsInset);
  button->Cancel = true;
  button->Default = true;
  button->ModalResult = 1;
  TFont f = WindowFont();
  f.Color = clYellow;
  button->SetFont(f);
  h.form->SetName("Wmain");
  // The form publishes the handler by name so BindEvent can attach it to OnClick, and the
  // description can write it as OnClick = BupdateClick.
  h.form->PublishMethod("BupdateClick", std::function<void(TObject*)>([](TObject*) {}));
  EXPECT_TRUE(BindEvent(*button, button->OnClick, "BupdateClick"));
  return WriteComponent(*h.form);
}

// Write, read, write gives the same text.
TEST(GXFormDescription, RoundTrip) {
  RegisterGXControls();
  const std::string first = SampleForm();
  // These are lines the written text must contain. ModalResult 1 appears as mrOk. The apostrophe
  // is doubled inside quotes, and the tab leaves the quotes as #9. A BeginColor without a colour
  // name is written in hex.
  for (const char* line : {"ModalResult = mrOk", "Cancel = True", "Default = True", "BevelWidth = 0",
                           "SwapColors = False", "EnableFocus = False", "TextStyle = tsInset",
                           "GradientStyle = gsHorizCenter", "BeginColor = $00123456", "EndColor = clBtnFace",
                           "Caption = 'It''s #1'#9'now'", "OnClick = BupdateClick", "Font.Style = [fsBold]"})
    EXPECT_NE(first.find(line), std::string::npos) << line << "\n" << first;

  // A fresh harness must publish the same handler name before reading, since an unknown OnClick
  // method is a reading fault. Writing the read form must then reproduce the first text exactly.
  TGXHarness h2;
  h2.form->PublishMethod("BupdateClick", std::function<void(TObject*)>([](TObject*) {}));
  ReadComponent(first, *h2.form);
  EXPECT_EQ(WriteComponent(*h2.form), first);
  auto* read = dynamic_cast<TButtonGX*>(h2.form->FindComponent("Bupdate"));
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->Cancel);
  EXPECT_TRUE(read->Default);
  EXPECT_EQ(read->ModalResult, 1);
  EXPECT_TRUE(static_cast<bool>(read->OnClick));
}

// An enumeration value without a name is written as its number and read back as that number; a
// named value is read only by its name, and no number beyond one byte is taken.
TEST(GXFormDescription, UnnamedEnumerationValuesReadBack) {
  RegisterGXControls();
  TGXHarness h;
  auto* label = new TLabelGX(h.form);
  label->SetName("L");
  // Ordinals 7 and 255 have no name and come back as numbers. The refused texts are 3, which has a
  // name, 256, which needs more than one byte, and -1.
  label->SetGradientStyle(static_cast<TGradientStyle>(7));
  label->SetTextStyle(static_cast<TTextStyle>(255));
  const std::string written = WriteComponent(*label);
  EXPECT_NE(written.find("GradientStyle = 7\n"), std::string::npos) << written;
  EXPECT_NE(written.find("TextStyle = 255\n"), std::string::npos) << written;
  auto* read = dynamic_cast<TLabelGX*>(ReadNewComponent(written, h.form, h.form));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GradientStyle(), 7);
  EXPECT_EQ(read->TextStyle(), 255);
  EXPECT_EQ(WriteComponent(*read), written);
  for (const char* bad : {"object L: TLabelGX\n  GradientStyle = 3\nend\n",
                          "object L: TLabelGX\n  GradientStyle = 256\nend\n",
                          "object L: TLabelGX\n  GradientStyle = -1\nend\n"}) {
    EXPECT_THROW(ReadNewComponent(bad, h.form, h.form), EFormDescriptionError) << bad;
  }
}

TEST(GXFormDescription, FaultsNameTheirLine) {
  RegisterGXControls();
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"object B: TButtonGX\n  Width = 10\n  Colour = clRed\nend\n", 3},
      {"object B: TButtonGX\n  Color = clRed\nend\n", 2},  // the button publishes no Color
      {"object B: TNoSuchButton\nend\n", 1},
      {"object L: TLabelGX\n\n  GradientStyle = gsDiagonal\nend\n", 3},
      {"object L: TLabelGX\n  Steps = 'many'\nend\n", 2},
      {"object L: TLabelGX\n  Left = 1\n  Steps = 288\nend\n", 3},  // not cut to 32
      {"object B: TButtonGX\n  BevelWidth = -1\nend\n", 2},
      {"object L: TLabelGX\n  BeginColor = clNoSuchColour\nend\n", 2},
      {"object B: TButtonGX\n  Left = 1\n  EnableFocus = Maybe\nend\n", 3},
      {"object B: TButtonGX\n  ModalResult = mrPerhaps\nend\n", 2},
      {"object B: TButtonGX\n  Caption = 'open\nend\n", 2},
      {"object B: TButtonGX\n  Width = 99999999999\nend\n", 2},
      {"object B: TButtonGX\n  OnClick = NoSuchMethod\nend\n", 2},
      {"object B: TButtonGX\n  Width = 10\n", 3},
  };
  TGXHarness h;
  for (const Case& c : cases) {
    // Only EFormDescriptionError is caught, so any other exception escapes and fails the test, and
    // a text that reads without error is also a failure.
    try {
      ReadNewComponent(c.text, h.form, h.form);
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const EFormDescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text << "\n" << e.what();
    }
  }
}
