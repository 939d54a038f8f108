// The entry: runs the start-up sequence into the panel's state, builds the
// window from that state only when the start-up decides to show it, then
// runs the message loop. Auto mode and every early end build no window. The
// exit code is 0 in every case.
#include <windows.h>

#include <exception>

#include "app/startup.h"
#include "form/program.h"
#include "panel/panel_state.h"
#include "ports/messages.h"
#include "win32/dll_search.h"
#include "win32/main_window.h"
#include "win32/text.h"
#include "win32/win32_driver.h"
#include "win32/win32_network.h"
#include "win32/win32_registry.h"
#include "win32/win32_system.h"

namespace selvix::win32 {
namespace {

// user32 comes into the process with the first box, the window or the shell
// (cmake/delay_load.cmake); until then no thread has a message queue.
bool UserInterfaceLoaded() { return GetModuleHandleW(L"user32.dll") != nullptr; }

class Win32Application : public Application {
 public:
  bool showMainWindow = false;
  // A quit requested before anything loaded user32 (an auto start that
  // showed no box): no queue, so nothing waits in one, and the run ends
  // without a message loop rather than loading user32 for one.
  bool quitWithoutQueue = false;
  void SetShowMainWindow(bool show) override { showMainWindow = show; }
  void RequestTerminate() override {
    if (UserInterfaceLoaded()) {
      PostQuitMessage(0);
    } else {
      quitWithoutQueue = true;
    }
  }
};

int Run(HINSTANCE instance, int showCommand) {
  StatePanel panel;
  MainWindow window(panel);
  // Boxes and what the shell starts are owned by the window while it is
  // there, by nothing before it is built.
  Win32Dialogs dialogs(window.Handle());
  Win32Registry registry;
  Win32Driver driver;
  Win32System system(window.Handle());
  Win32Application application;
  Win32Network network([&dialogs](const char* failure) { ShowErrorBox(dialogs, failure); });
  Program program(Platform{registry, dialogs, driver, system, panel, application, network});

  try {
    StartUp(program, ModeFromArguments(ArgumentsOf(Utf8(GetCommandLineW()))));
  } catch (const std::exception& failure) {
    ShowErrorBox(dialogs, failure.what());
    return 0;
  } catch (...) {
    ShowErrorBox(dialogs, "");
    return 0;
  }

  if (application.quitWithoutQueue) return 0;
  if (application.showMainWindow) {
    window.SetProgram(&program);
    if (!window.Create(instance)) return 0;
    ShowWindow(window.Handle(), showCommand);
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A quit request from elsewhere (the service command) leaves the window
  // open: it goes while the program still exists.
  window.Discard();
  return 0;
}

}  // namespace
}  // namespace selvix::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  selvix::win32::LimitDllSearch();
  return selvix::win32::Run(instance, showCommand);
}
