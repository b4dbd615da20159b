// The form description reader over any text, with the platform's standard classes and the gradient
// controls registered: it reads a description or throws EFormDescriptionError, and nothing else
// (no other exception, no fault, no leak). What it reads, written back and read again, gives the
// same description.
#include <functional>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "controls/Register.h"
#include "platform/forms/Application.h"
#include "platform/forms/StandardClasses.h"
#include "platform/screen/headless/HeadlessScreen.h"
#include "platform/streaming/FormDescription.h"

namespace {

// A form that publishes handlers under the names the program's own layout uses.
std::unique_ptr<TForm> NewForm() {
  auto form = std::make_unique<TForm>(nullptr);
  for (const char* name : {"FormActivate", "FormCreate", "FormDestroy", "FormShow", "BafslutClick",
                           "BupdateClick", "Timer1Timer"})
    form->PublishMethod(name, std::function<void(TObject*)>([](TObject*) {}));
  form->PublishMethod("FormKeyDown", std::function<void(TObject*, uint16_t&, TShiftState)>(
                                         [](TObject*, uint16_t&, TShiftState) {}));
  form->PublishMethod("FormKeyPress",
                      std::function<void(TObject*, char&)>([](TObject*, char&) {}));
  return form;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterStandardClasses();
  RegisterGXControls();
  static THeadlessScreen screen;
  static TApplication app(&screen);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // A whole form, into a form of the program's kind.
  try {
    std::unique_ptr<TForm> form = NewForm();
    ReadComponent(text, *form);
  } catch (const EFormDescriptionError&) {
  }

  // One new component that nobody owns: on an error the reader frees what it made.
  std::unique_ptr<TComponent> component;
  try {
    component.reset(ReadNewComponent(text, nullptr, nullptr, false));
  } catch (const EFormDescriptionError&) {
  }
  if (component) {
    const std::string written = WriteComponent(*component);
    std::unique_ptr<TComponent> again(ReadNewComponent(written, nullptr, nullptr, false));
    FUZZ_CHECK(WriteComponent(*again) == written);
  }

  // One new component on a form that owns it.
  try {
    std::unique_ptr<TForm> form = NewForm();
    ReadNewComponent(text, form.get(), form.get());
  } catch (const EFormDescriptionError&) {
  }
  return 0;
}
