// The screen on an X server, through Xlib: each top-level window is an X window that shows the
// picture the platform composed for it, and the server's input comes back as screen events.
//
// Window handles are the X window ids, so outside tools (xprop, xdotool) name the same window. A
// dialog's message text is kept in its _ORV_WINDOW_TEXT property (UTF8_STRING) for readers of the
// screen.
#pragma once
#include <memory>
#include <string>

#include "platform/screen/Screen.h"

// Opens the display that $DISPLAY names. Returns nullptr and says why in error when there is no
// display to open or it cannot show true-colour pictures.
std::unique_ptr<IScreen> CreateX11Screen(std::string& error);
