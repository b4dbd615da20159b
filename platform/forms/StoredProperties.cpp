/*
 * Each function builds a fresh TPropInfo through StoredOnlyProp from the property's name, its type
 * and, where given, its default. A description's value is read and kept but not applied to any
 * control.
 */
#include "platform/forms/StoredProperties.h"

namespace StoredProps {
TPropInfo Cursor() { return StoredOnlyProp("Cursor", TPropType::Integer, 0, &CursorIdents()); }
TPropInfo DragCursor() { return StoredOnlyProp("DragCursor", TPropType::Integer, -12, &CursorIdents()); }
TPropInfo Hint() { return StoredOnlyProp("Hint", TPropType::String); }
TPropInfo HelpContext() { return StoredOnlyProp("HelpContext", TPropType::Integer, 0); }
TPropInfo Align() {
  // Enumerations pass their identifiers here, and the slot for a cursor identifier table is left
  // null.
  return StoredOnlyProp("Align", TPropType::Enum, 0, nullptr,
                        {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
}
TPropInfo DragMode() { return StoredOnlyProp("DragMode", TPropType::Enum, 0, nullptr, {"dmManual", "dmAutomatic"}); }
TPropInfo ParentShowHint() { return StoredOnlyProp("ParentShowHint", TPropType::Boolean, 1); }
TPropInfo ShowHint() { return StoredOnlyProp("ShowHint", TPropType::Boolean, 0); }
TPropInfo PopupMenu() { return StoredOnlyProp("PopupMenu", TPropType::Component); }
TPropInfo OnDragDrop() { return StoredOnlyProp("OnDragDrop", TPropType::Event); }
TPropInfo OnDragOver() { return StoredOnlyProp("OnDragOver", TPropType::Event); }
TPropInfo OnEndDrag() { return StoredOnlyProp("OnEndDrag", TPropType::Event); }
TPropInfo OnStartDrag() { return StoredOnlyProp("OnStartDrag", TPropType::Event); }
}  // namespace StoredProps
