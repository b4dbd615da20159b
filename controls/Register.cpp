/*
 * Registers both gradient control classes so form descriptions can name them.
 */
#include "controls/Register.h"

#include "controls/ButtonGX.h"
#include "controls/LabelGX.h"

void RegisterGXControls() {
  RegisterClass(TLabelGX::StaticClassInfo());
  RegisterClass(TButtonGX::StaticClassInfo());
}
