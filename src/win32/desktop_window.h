// A hidden top-level window of the program's own, for what Windows tells
// only top-level windows (a message-only window hears no broadcasts) and
// what needs a window of its own: the resume from sleep or hibernation, and
// the global hotkeys, registered on it. It is never shown.
#pragma once

#include <windows.h>

#include "settings/hotkeys.h"

namespace selvix {
struct Program;
}

namespace selvix::win32 {

class DesktopWindow : private HotkeyRegistrar {
 public:
  // `owner` is the main window, the owner of the hotkeys' dialog.
  DesktopWindow(Program& program, const HWND& owner) : program_(program), owner_(owner) {}
  ~DesktopWindow() override;
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Creates the window and registers the stored hotkeys.
  bool Create(HINSTANCE instance);
  // The dialog of the hotkeys: what it sets is stored and registered.
  void EditHotkeys();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void OnPowerBroadcast(WPARAM event);
  void OnHotkey(WPARAM id);
  HotkeyTaken ApplyHotkeys(const HotkeyValues& values);

  // HotkeyRegistrar
  bool Register(int id, std::uint32_t modifiers, std::uint32_t key) override;
  void Unregister(int id) override;

  Program& program_;
  const HWND& owner_;
  HINSTANCE instance_ = nullptr;
  HWND hwnd_ = nullptr;
  HotkeyValues hotkeys_{};
  HotkeyTaken taken_{};
};

}  // namespace selvix::win32
