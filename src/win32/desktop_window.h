// A hidden top-level window of the program's own, for what Windows tells
// only top-level windows (a message-only window hears no broadcasts) and
// what needs a window of its own: the resume from sleep or hibernation, the
// global hotkeys, registered on it, and the icon in the notification area,
// whose messages come to it. It is never shown.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include "settings/hotkeys.h"
#include "switching/switching.h"
#include "win32/owner_window.h"
#include "win32/window_class.h"

namespace selvix {
class Program;
}

namespace selvix::win32 {

class DesktopWindow final : private Window, private HotkeyRegistrar, private SwitchingObserver {
 public:
  // `main` is the main window, the owner of the hotkeys' dialog, which the
  // icon shows and closes.
  DesktopWindow(Program& program, const OwnerWindow& main) : program_(program), main_(main) {}
  ~DesktopWindow() override;
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Creates the window and registers the stored hotkeys.
  bool Create(HINSTANCE instance);
  // The dialog of the hotkeys: what it sets is stored and registered.
  void EditHotkeys();
  // Adds or removes the icon in the notification area.
  void ShowTrayIcon(bool shown);

 private:
  // Window
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFailure(UINT message, const char* what) override;
  void OnPowerBroadcast(WPARAM event);
  void OnHotkey(WPARAM id);
  HotkeyTaken ApplyHotkeys(const HotkeyValues& values);
  bool AddTrayIcon();
  void OnTrayEvent(UINT event, WPARAM anchor);
  void ShowTrayMenu(int x, int y);
  void OnTrayCommand(int command);
  void ShowMainWindow();

  // SwitchingObserver: the tooltip follows the channels.
  void ChannelsChanged() override;

  // HotkeyRegistrar
  bool Register(int id, std::uint32_t modifiers, std::uint32_t key) override;
  void Unregister(int id) override;

  Program& program_;
  const OwnerWindow& main_;
  HINSTANCE instance_ = nullptr;
  HotkeyValues hotkeys_{};
  HotkeyTaken taken_{};
  bool trayShown_ = false;
  NOTIFYICONDATAW tray_{};
  HICON trayIcon_ = nullptr;  // the icon's picture, the window's own
  UINT taskbarCreated_ = 0;  // Explorer's word that it restarted
  bool attached_ = false;
};

}  // namespace selvix::win32
