// The main window's stored layout: read through the published-property system, it writes back as
// the same text, and its controls stand where the layout puts them.
#include "WupdateFixture.h"
#include "app/Resources.h"
#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"
#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/DriveComboBox.h"
#include "platform/forms/Image.h"
#include "platform/streaming/FormDescription.h"

namespace {
// A text source that knows no key, so captions stay as the stored layout holds them and the
// written form can match the resource exactly.
const char* NoText(const char*) { return nullptr; }
}  // namespace

TEST_F(WupdateTest, StoredLayoutWritesBackUnchanged) {
  // This replaces the fixture's text entries for this test only; TearDown clears them again.
  SetTextEntries(&NoText, &NoText);
  THeadlessScreen screen;
  TApplication app(&screen);
  app.ExeName = KitFolder() + "orvalet";
  TWupdate* w = app.CreateForm<TWupdate>();
  // The form written back through the published properties must equal the embedded layout text
  // byte for byte.
  EXPECT_EQ(WriteComponent(*w), std::string(EmbeddedResource("Pupdate.form")));

  struct TPlace {
    TControl* control;
    TRect bounds;
  } places[] = {{w->Ilogin, {156, 276, 266, 401}},      {w->Lheader, {7, 5, 413, 30}},
                {w->Bafslut, {28, 407, 105, 436}},      {w->Bupdate, {316, 407, 393, 436}},
                {w->DriveComboBox1, {7, 36, 413, 58}}, {w->DirectoryListBox1, {7, 60, 413, 265}}};
  // The control's name labels any bounds that differ.
  for (const auto& p : places) EXPECT_EQ(p.control->BoundsRect(), p.bounds) << p.control->Name();
  EXPECT_EQ(w->Width(), 421);
  EXPECT_EQ(w->Height(), 460);
  EXPECT_FALSE(w->Lheader->AutoSize());
  EXPECT_EQ(w->Bupdate->TabOrder(), 2);
  EXPECT_EQ(w->Bafslut->TabOrder(), 3);
  EXPECT_EQ(w->DriveComboBox1->TabOrder(), 0);
  EXPECT_EQ(w->DirectoryListBox1->TabOrder(), 1);
}
