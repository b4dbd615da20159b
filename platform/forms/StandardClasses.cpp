#include "platform/forms/StandardClasses.h"

#include "platform/forms/DirectoryListBox.h"
#include "platform/forms/DriveComboBox.h"
#include "platform/forms/Image.h"
#include "platform/forms/Timer.h"

void RegisterStandardClasses() {
  {
    // A timer's class is reached through one of its kind; this one is never armed or shown.
    TTimer probe(nullptr);
    RegisterClass(probe.ClassInfo());
  }
  RegisterClass(TImage::StaticClassInfo());
  RegisterClass(TDriveComboBox::StaticClassInfo());
  RegisterClass(TDirectoryListBox::StaticClassInfo());
}
