// The entry. A command line that switches (A=2, B=off, status) is carried
// out without a window, by the copy that already runs or by this run, and
// ends with its exit code. Otherwise the start-up sequence runs into the
// panel's state, the window is built from that state only when the start-up
// decides to show it, and the message loop runs; auto mode and every early
// end build no window, and the exit code is 0.
#include <windows.h>

#include <exception>

#include "app/command_line.h"
#include "app/command_run.h"
#include "app/startup.h"
#include "app/program.h"
#include "panel/panel_state.h"
#include "ports/messages.h"
#include "win32/console.h"
#include "win32/desktop_window.h"
#include "win32/dll_search.h"
#include "win32/hand_off.h"
#include "win32/main_window.h"
#include "win32/pause_timer.h"
#include "win32/text.h"
#include "win32/win32_announcer.h"
#include "win32/win32_clock.h"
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
  // The window that keeps the hotkeys, while the main window runs.
  DesktopWindow* desktop = nullptr;
  void SetShowMainWindow(bool show) override { showMainWindow = show; }
  void EditHotkeys() override {
    if (desktop) desktop->EditHotkeys();
  }
  void ShowTrayIcon(bool shown) override {
    if (desktop) desktop->ShowTrayIcon(shown);
  }
  void RequestTerminate() override {
    if (UserInterfaceLoaded()) {
      PostQuitMessage(0);
    } else {
      quitWithoutQueue = true;
    }
  }
};

// The owner in a run without a window: none, for what the shell starts.
class NoWindow final : public OwnerWindow {
 public:
  HWND Handle() const override { return nullptr; }
};

// A command from the command line: no window, no box.
int RunCommandLine(const CommandLine& line) {
  Win32Console console;
  if (line.kind == CommandLineKind::Bad) {
    return static_cast<int>(RefuseCommand(line.bad, console));
  }
  StatePanel panel;
  ConsoleDialogs dialogs(console);
  Win32Registry registry;
  Win32Driver driver;
  const NoWindow noOwner;
  Win32System system(noOwner);
  Win32Application application;
  // Never listens: only the window form starts the router-control server.
  Win32Network network([&dialogs](const char* failure) { ShowErrorBox(dialogs, failure); });
  // Alone, its pauses are waited for; the timer never runs.
  Win32Clock clock;
  Win32PauseTimer timer;
  Win32Announcer announcer;  // never asked: nothing listens
  Program program(Platform{registry, dialogs, driver, system, panel, application, network, clock,
                           timer, announcer});
  Win32HandOff handOff;
  return static_cast<int>(program.RunCommand(line.command, console, handOff));
}

int Run(HINSTANCE instance, int showCommand) {
  const std::vector<std::string> arguments = ArgumentsOf(Utf8(GetCommandLineW()));
  const CommandLine line = ParseCommandLine(arguments);
  if (line.kind != CommandLineKind::NotACommand) return RunCommandLine(line);

  StatePanel panel;
  MainWindow window(panel);
  // Boxes and what the shell starts are owned by the window while it is
  // there, by nothing before it is built.
  Win32Dialogs boxes(window);
  QuietableDialogs dialogs(boxes);
  Win32Registry registry;
  Win32Driver driver;
  Win32System system(window);
  Win32Application application;
  Win32Network network([&dialogs](const char* failure) { ShowErrorBox(dialogs, failure); });
  Win32Clock clock;
  Win32PauseTimer timer;
  // Outlives the program, whose end withdraws the announcement.
  Win32Announcer announcer;
  Program program(Platform{registry, dialogs, driver, system, panel, application, network, clock,
                           timer, announcer});
  timer.OnElapsed([&program] { program.PauseElapsed(); });
  announcer.OnRefused([&program] { program.AnnouncementRefused(); });

  try {
    program.StartUp(ModeFromArguments(arguments));
  } catch (const std::exception& failure) {
    ShowErrorBox(dialogs, failure.what());
    return 0;
  } catch (...) {
    ShowErrorBox(dialogs, "");
    return 0;
  }

  if (application.quitWithoutQueue) return 0;
  // Commands from the command line, the resume from sleep and the hotkeys
  // reach the program while its window runs.
  HandOffWindow handOffWindow(program, dialogs);
  DesktopWindow desktopWindow(program, window);
  if (application.showMainWindow) {
    window.SetProgram(&program);
    if (!window.Create(instance)) return 0;
    ShowWindow(window.Handle(), showCommand);
    // The window draws itself first; what it does not show comes right after:
    // the command hand-off, the hotkeys, the tray icon, the inputs' tooltips.
    UpdateWindow(window.Handle());
    handOffWindow.Create(instance);
    if (desktopWindow.Create(instance)) application.desktop = &desktopWindow;
    program.Tray().Load();
    // Started minimised with the icon on: hidden in the notification area, as
    // the window is whenever it is minimised with the icon shown.
    if (program.Tray().Shown() && IsIconic(window.Handle())) ShowWindow(window.Handle(), SW_HIDE);
    window.CreateTooltips();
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
