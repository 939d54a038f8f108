// The entry: builds the window, runs the start-up sequence while the window
// is being created, then the message loop. The exit code is 0 in every case.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "platform/win32/main_window.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_driver.h"
#include "platform/win32/win32_registry.h"
#include "platform/win32/win32_system.h"
#include "ui/messages.h"

namespace selvix::win32 {
namespace {

class Win32Application : public Application {
 public:
  bool showMainWindow = false;
  void SetShowMainWindow(bool show) override { showMainWindow = show; }
  void RequestTerminate() override { PostQuitMessage(0); }
};

// The arguments after the program's name, as the C run time split them.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  for (int i = 1; i < __argc; ++i) arguments.push_back(Utf8(__wargv[i]));
  return arguments;
}

int Run(HINSTANCE instance, int showCommand) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  MainWindow window;
  Win32Dialogs dialogs(window.Handle());
  Win32Registry registry;
  Win32Driver driver;
  Win32System system(window.Handle());
  Win32Application application;
  Program program(Platform{registry, dialogs, driver, system, window, application});

  if (!window.Create(instance)) return 0;
  window.SetProgram(&program);

  try {
    StartUp(program, ModeFromArguments(Arguments()));
  } catch (const std::exception& failure) {
    window.Discard();
    ShowErrorBox(dialogs, failure.what());
    return 0;
  } catch (...) {
    window.Discard();
    ShowErrorBox(dialogs, "");
    return 0;
  }

  window.EndRunOnDestroy();
  if (application.showMainWindow) ShowWindow(window.Handle(), showCommand);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A quit request from elsewhere (the service command, the end of the
  // session) leaves the window open: it goes while the program still exists.
  window.Discard();
  return 0;
}

}  // namespace
}  // namespace selvix::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  return selvix::win32::Run(instance, showCommand);
}
