// Published properties of the platform's controls that have no role in this program: they load,
// keep their values and write back with the platform's defaults, and do nothing.
#pragma once
#include "platform/components/Properties.h"

namespace StoredProps {
TPropInfo Cursor();
TPropInfo DragCursor();
TPropInfo Hint();
TPropInfo HelpContext();
TPropInfo Align();
TPropInfo DragMode();
TPropInfo ParentShowHint();
TPropInfo ShowHint();
TPropInfo PopupMenu();
TPropInfo OnDragDrop();
TPropInfo OnDragOver();
TPropInfo OnEndDrag();
TPropInfo OnStartDrag();
}  // namespace StoredProps
