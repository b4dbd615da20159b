// Orvalet's program start: the command line first (the quiet modes run without a window and never
// open the display), then the language-text library from the program's folder, the application
// object with the title "Orvalet", the main window from its stored layout, and the message loop.
#include <cstdio>
#include <exception>
#include <iostream>

#include "app/Pcommand.h"
#include "app/Pcommon.h"
#include "app/Pupdate.h"
#include "app/PupdateLog.h"
#include "controls/Register.h"
#include "platform/forms/Application.h"
#include "platform/forms/StandardClasses.h"
#include "platform/screen/x11/X11Screen.h"
#include "platform/system/FileOps.h"
#include "platform/system/Locale.h"
#include "platform/system/Paths.h"
#include "platform/system/ProgramFile.h"

int main(int argc, char** argv) {
  InitLocale();
  const TCommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  std::string exe = ProgramFileName();
  if (exe.empty()) {
    std::fprintf(stderr, "orvalet: cannot tell the program's own file name\n");
    return 1;
  }
  std::string error;
  if (NeedsTextLibrary(command.mode) && !LoadTextLibrary(FolderOf(exe) + "mirel.so", error)) {
    std::fprintf(stderr, "orvalet: %s\n", error.c_str());
    return 1;
  }
  if (command.mode != TCommandMode::Window) {
    TDiskFileOps ops;
    TCommandContext context;
    context.programFolder = FolderOf(exe);
    context.stateFolder = OrvaletStateFolder();
    context.ops = &ops;
    return RunCommand(command, context, std::cout, std::cerr);
  }
  std::unique_ptr<IScreen> screen = CreateX11Screen(error);
  if (!screen) {
    std::fprintf(stderr, "orvalet: %s\n", error.c_str());
    return 1;
  }
  try {
    RegisterStandardClasses();
    RegisterGXControls();
    TApplication app(screen.get());
    app.Initialize();
    app.Title = TWupdate::kTitle;
    app.ExeName = exe;
    {
      TDiskFileOps ops;
      RecoverRunsAtStart(ops, OrvaletStateFolder());
    }
    app.CreateForm<TWupdate>();
    app.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvalet: %s\n", e.what());
    ProgramFolder.clear();
    return 1;
  }
  ProgramFolder.clear();
  return 0;
}
