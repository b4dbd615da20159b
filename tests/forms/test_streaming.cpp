/*
 * Checks the form description reader and writer against a fixed form text. TPanelProbe supplies a
 * registered windowed class whose property list includes the stored-only properties.
 * RegisterTestClasses must run before any read so the reader can build TPanelProbe and TTimer by
 * class name. NewForm gives a form whose published methods the reader binds handler names to. Each
 * test builds its own TFormHarness, and the round trip is checked by comparing written text with
 * the text that was read.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Probe.h"
#include "platform/forms/StoredProperties.h"
#include "platform/forms/Timer.h"
#include "platform/streaming/FormDescription.h"

namespace {

// A windowed control publishing the platform's usual properties, among them the stored-only ones.
class TPanelProbe : public TWinControl {
 public:
  // These bounds are what a panel has as built; DefaultsAreLeftOut expects them written all the
  // same.
  explicit TPanelProbe(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 50, 20); }
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo() {
    // Built once and returned by reference, so RegisterClass and ClassInfo see one object. The
    // lambda lets the reader create the panel under the owner it is reading into. Panel1's and
    // Inner's lines in kForm follow this list's order, so the round trip depends on the written
    // order matching the list.
    static const TClassInfo info{
        "TPanelProbe", [](TComponent* owner) -> TComponent* { return new TPanelProbe(owner); },
        TPropertyList{}
            .Add(NameProp())
            .Add(TagProp())
            .Add(LeftProp())
            .Add(TopProp())
            .Add(WidthProp())
            .Add(HeightProp())
            .Add(StoredProps::Cursor())
            .Add(StoredProps::Hint())
            .Add(StoredProps::HelpContext())
            .Add(StoredProps::Align())
            .Add(CaptionProp())
            .Add(ColorProp(clBtnFace))
            .Add(StoredProps::DragCursor())
            .Add(StoredProps::DragMode())
            .Add(EnabledProp())
            .Add(FontProps())
            .Add(ParentColorProp())
            .Add(ParentFontProp())
            .Add(StoredProps::ParentShowHint())
            .Add(StoredProps::PopupMenu())
            .Add(StoredProps::ShowHint())
            .Add(TabOrderProp())
            .Add(TabStopProp(0))
            .Add(VisibleProp())
            .Add(OnClickProp())
            .Add(StoredProps::OnDragDrop())
            .Add(OnEnterProp())
            .Add(OnKeyDownProp())};
    return info;
  }
};

void RegisterTestClasses() {
  RegisterClass(TPanelProbe::StaticClassInfo());
  TTimer timer(nullptr);
  // A timer with no owner is built only to reach TTimer's class info, which kForm's Timer1 needs.
  RegisterClass(timer.ClassInfo());
}

// A form whose handler methods the reader can bind.
TForm* NewForm(TFormHarness& h) {
  TForm* f = new TForm(nullptr);
  h.app.AdoptForm(f);
  // Each published name matches a handler in kForm. PanelDragDrop is absent: OnDragDrop is
  // stored-only, so its value is kept without being bound.
  f->PublishMethod("FormActivate", std::function<void(TObject*)>([](TObject*) {}));
  f->PublishMethod("PanelClick", std::function<void(TObject*)>([](TObject*) {}));
  f->PublishMethod("Timer1Timer", std::function<void(TObject*)>([](TObject*) {}));
  // The signature matches OnKeyDown. A case in FaultsNameTheirLine binds OnKeyDown to
  // FormActivate, whose signature differs, and expects an error.
  f->PublishMethod("PanelKeyDown", std::function<void(TObject*, uint16_t&, TShiftState)>(
                                       [](TObject*, uint16_t&, TShiftState) {}));
  return f;
}

// Panel2 has TabOrder 0 and Panel1 has 1, so the tab list puts Panel2 first although it is
// declared later. Inner turns ParentFont and ParentColor off; Panel1 keeps ParentFont.
const char* const kForm =
    "object Wmain: TForm\n"
    "  Left = 317\n"
    "  Top = 198\n"
    "  Width = 429\n"
    "  Height = 487\n"
    "  BorderIcons = [biSystemMenu]\n"
    "  Caption = 'It''s '#9'here'\n"
    "  Color = clGray\n"
    "  Font.Charset = DEFAULT_CHARSET\n"
    "  Font.Color = clWhite\n"
    "  Font.Height = -13\n"
    "  Font.Name = 'MS Sans Serif'\n"
    "  Font.Style = [fsBold, fsItalic]\n"
    "  KeyPreview = True\n"
    "  Position = poScreenCenter\n"
    "  OnActivate = FormActivate\n"
    "  object Panel1: TPanelProbe\n"
    "    Tag = -5\n"
    "    Left = 7\n"
    "    Top = 5\n"
    "    Width = 406\n"
    "    Height = 205\n"
    "    Cursor = crHandPoint\n"
    "    Hint = 'Folders'\n"
    "    HelpContext = 12\n"
    "    Align = alTop\n"
    "    Color = $00123456\n"
    "    DragCursor = crNo\n"
    "    DragMode = dmAutomatic\n"
    "    ParentColor = False\n"
    "    ParentShowHint = False\n"
    "    PopupMenu = Menu1\n"
    "    ShowHint = True\n"
    "    TabOrder = 1\n"
    "    TabStop = True\n"
    "    OnClick = PanelClick\n"
    "    OnDragDrop = PanelDragDrop\n"
    "    OnKeyDown = PanelKeyDown\n"
    "    object Inner: TPanelProbe\n"
    "      Left = 1\n"
    "      Top = 2\n"
    "      Width = 30\n"
    "      Height = 10\n"
    "      Color = clWindow\n"
    "      Enabled = False\n"
    "      Font.Charset = ANSI_CHARSET\n"
    "      Font.Color = clBtnText\n"
    "      Font.Height = 16\n"
    "      Font.Name = 'Other'\n"
    "      Font.Style = []\n"
    "      ParentColor = False\n"
    "      ParentFont = False\n"
    "      TabOrder = 0\n"
    "      Visible = False\n"
    "    end\n"
    "  end\n"
    "  object Panel2: TPanelProbe\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 50\n"
    "    Height = 20\n"
    "    TabOrder = 0\n"
    "  end\n"
    "  object Timer1: TTimer\n"
    "    Interval = 100\n"
    "    OnTimer = Timer1Timer\n"
    "  end\n"
    "end\n";

}  // namespace

// Read, then write: the same text, with what was read in place.
TEST(Streaming, ReadWriteGivesTheSameText) {
  RegisterTestClasses();
  TFormHarness h;
  TForm* f = NewForm(h);
  // The written text must equal kForm byte for byte, which also fixes property order and the
  // spelling of values.
  ReadComponent(kForm, *f);
  EXPECT_EQ(WriteComponent(*f), kForm);

  EXPECT_EQ(f->Caption(), "It's \there");
  // The text gives Width 429 and Height 487, yet the form reports 421 and 460 and still writes
  // back 429 and 487.
  EXPECT_EQ(f->Width(), 421);
  EXPECT_EQ(f->Height(), 460);
  EXPECT_TRUE(f->KeyPreview);
  EXPECT_TRUE(f->Font().Style.Contains(fsItalic));
  // The name is asked in lower case and still finds Panel1.
  auto* panel = dynamic_cast<TPanelProbe*>(f->FindComponent("panel1"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Parent(), f);
  EXPECT_EQ(panel->Tag, -5);
  EXPECT_EQ(panel->Color(), 0x123456);
  EXPECT_FALSE(panel->ParentColor());
  // Panel1 gives no font of its own, so it follows the form's.
  EXPECT_EQ(panel->Font(), f->Font()) << "ParentFont";
  EXPECT_TRUE(static_cast<bool>(panel->OnKeyDown));
  // Hint is a stored-only property, so its value is kept among the stored values.
  EXPECT_EQ(panel->StoredValues().at("Hint").Str, "Folders");
  auto* inner = dynamic_cast<TPanelProbe*>(f->FindComponent("Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->Parent(), panel);
  // Inner's parent is the panel, but its owner is the form being read into.
  EXPECT_EQ(inner->Owner(), f);
  EXPECT_EQ(inner->Font().Color, clBtnText);
  auto* timer = dynamic_cast<TTimer*>(f->FindComponent("Timer1"));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 100u);
  EXPECT_EQ(f->TabList(), (std::vector<TWinControl*>{dynamic_cast<TWinControl*>(f->FindComponent("Panel2")), panel}));

  // Another spelling of the same values reads to the same form.
  std::string other = kForm;
  // 9 is the length of "clBtnText". The numeric spelling must read to the same colour, since the
  // form writes back as kForm.
  other.replace(other.find("clBtnText"), 9, "$80000012");
  // 8 is the length of "Tag = -5"; the hex form -$5 must write back as -5.
  other.replace(other.find("Tag = -5"), 8, "Tag = -$5");
  TForm* again = NewForm(h);
  ReadComponent(other, *again);
  EXPECT_EQ(WriteComponent(*again), kForm);
}

// Values equal to their stored default are left out; a control as built writes only what has no
// default, and the inherited colour and font follow the parent.
TEST(Streaming, DefaultsAreLeftOut) {
  RegisterTestClasses();
  TFormHarness h;
  auto* p = new TPanelProbe(h.form);
  p->SetName("P");
  p->SetParent(h.form);
  // A new panel follows its parent's colour and font, so neither Color, Font nor the Parent flags
  // appear in the text below.
  EXPECT_TRUE(p->ParentColor());
  EXPECT_TRUE(p->ParentFont());
  EXPECT_EQ(WriteComponent(*p),
            "object P: TPanelProbe\n  Left = 0\n  Top = 0\n  Width = 50\n  Height = 20\n  TabOrder = 0\nend\n");
  TFont f;
  f.Name = "Other";
  // Setting a font of its own turns ParentFont off, which is then written out as False.
  p->SetFont(f);
  const std::string written = WriteComponent(*p);
  EXPECT_NE(written.find("Font.Name = 'Other'"), std::string::npos) << written;
  EXPECT_NE(written.find("ParentFont = False"), std::string::npos) << written;
  // A form's own colour is written when it differs from the default.
  h.form->SetColor(clGray);
  EXPECT_NE(WriteComponent(*h.form).find("Color = clGray"), std::string::npos);
}

TEST(Streaming, FaultsNameTheirLine) {
  RegisterTestClasses();
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"object W: TPanelProbe\nend\n", 1},  // not the root's class
      {"object W: TForm\n  object P: TNoSuchClass\n  end\nend\n", 2},
      {"object W: TForm\n  Caption = 'x'\nend\nobject\n", 4},
      {"object W: TForm\n  Caption 'x'\nend\n", 2},
      {"object W: TForm\n  BorderIcons = [biSystemMenu, biNothing]\nend\n", 2},
      {"object W: TForm\n  BorderIcons = [biSystemMenu\nend\n", 2},
      {"object W: TForm\n  Position = 4\nend\n", 2},
      {"object W: TForm\n  KeyPreview = 1\nend\n", 2},
      {"object W: TForm\n  Caption = 'a' +\n    #300\nend\n", 3},
      {"object W: TForm\n  Color = $\nend\n", 2},
      {"object W: TForm\n\n\n  OnActivate = Nowhere\nend\n", 4},
      {"object W: TForm\n  object P: TPanelProbe\n    OnKeyDown = FormActivate\n  end\nend\n", 3},
      {"object W: TForm\n  object P: TPanelProbe\n    Left = 1\n", 4},
  };
  for (const Case& c : cases) {
    TFormHarness h;
    TForm* f = NewForm(h);
    try {
      // Each case must throw EFormDescriptionError. Reading without a throw is a failure, and
      // e.Line() must be the line of the fault. Blank lines are counted, and text that ends inside
      // an object is faulted on the line past the last one.
      ReadComponent(c.text, *f);
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const EFormDescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.text << "\n" << e.what();
    }
  }
}

// Strings in their written forms: doubled quotes, character codes, parts joined with '+'.
TEST(Streaming, StringForms) {
  struct Case {
    const char* value;
    const char* read;
  } cases[] = {{"''", ""},
               {"'It''s'", "It's"},
               {"#13#10", "\r\n"},
               {"'a'#9'b'", "a\tb"},
               {"'one ' +\n    'two'", "one two"},
               {"#39", "'"}};
  for (const Case& c : cases) {
    TFormHarness h;
    TForm* f = NewForm(h);
    // Each value becomes the whole right-hand side of a Caption line; the '+' case spans two
    // lines.
    ReadComponent(std::string("object W: TForm\n  Caption = ") + c.value + "\nend\n", *f);
    EXPECT_EQ(f->Caption(), c.read) << c.value;
    TForm* again = NewForm(h);
    // The writer may spell the string differently, so only the caption read back is compared.
    ReadComponent(WriteComponent(*f), *again);
    EXPECT_EQ(again->Caption(), c.read) << c.value;
  }
}
