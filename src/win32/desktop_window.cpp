#include "win32/desktop_window.h"

#include "app/program.h"
#include "ports/messages.h"
#include "panel/tray.h"
#include "win32/hotkeys_dialog.h"
#include "win32/messages.h"
#include "win32/resources/resource.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {
constexpr wchar_t kClassName[] = L"SelvixDesktop";
constexpr UINT kTrayIconId = 1;
}  // namespace

DesktopWindow::~DesktopWindow() {
  if (attached_) program_.UnwatchChannels(*this);
  if (trayShown_) Shell_NotifyIconW(NIM_DELETE, &tray_);
  if (trayIcon_) DestroyIcon(trayIcon_);
  if (Handle()) DestroyWindow(Handle());
}

bool DesktopWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  // A tool window: no taskbar button even if something should show it.
  if (!CreateWindowOf({.name = kClassName}, instance, WS_EX_TOOLWINDOW, nullptr, WS_POPUP, {},
                      nullptr, nullptr)) {
    return false;
  }
  hotkeys_ = LoadHotkeys(program_.Settings());
  taken_ = RegisterHotkeys(*this, hotkeys_);
  taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
  program_.WatchChannels(*this);
  attached_ = true;
  return true;
}

LRESULT DesktopWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == taskbarCreated_ && message != 0) {
    // Explorer restarted and forgot every icon.
    if (trayShown_) AddTrayIcon();
    return 0;
  }
  switch (message) {
    case kTrayMessage:
      OnTrayEvent(LOWORD(lParam), wParam);
      return 0;
    case WM_COMMAND:
      OnTrayCommand(LOWORD(wParam));
      return 0;
    case WM_POWERBROADCAST:
      OnPowerBroadcast(wParam);
      return TRUE;
    case WM_HOTKEY:
      OnHotkey(wParam);
      return 0;
    default:
      return DefWindowProcW(Handle(), message, wParam, lParam);
  }
}

// A failure in the resume shows nothing; one of a hotkey or of the icon's
// menu shows in the error box, as a click's does.
LRESULT DesktopWindow::OnFailure(UINT message, const char* what) {
  if (message == WM_POWERBROADCAST) return TRUE;
  ShowErrorBox(program_.Boxes(), what);
  return 0;
}

// Windows sends PBT_APMRESUMEAUTOMATIC after every resume, whoever woke the
// machine.
void DesktopWindow::OnPowerBroadcast(WPARAM event) {
  if (event == PBT_APMRESUMEAUTOMATIC) program_.Resumed();
}

// A hotkey switches as a click does, boxes included.
void DesktopWindow::OnHotkey(WPARAM id) { program_.HotkeyPressed(static_cast<int>(id)); }

void DesktopWindow::EditHotkeys() {
  if (!Handle()) return;
  ShowHotkeysDialog(instance_, main_.Handle(), hotkeys_, taken_,
                    [this](const HotkeyValues& values) { return ApplyHotkeys(values); });
}

HotkeyTaken DesktopWindow::ApplyHotkeys(const HotkeyValues& values) {
  hotkeys_ = values;
  SaveHotkeys(program_.Settings(), hotkeys_);
  taken_ = RegisterHotkeys(*this, hotkeys_);
  return taken_;
}

bool DesktopWindow::Register(int id, std::uint32_t modifiers, std::uint32_t key) {
  return RegisterHotKey(Handle(), id, modifiers, key) != FALSE;
}

void DesktopWindow::Unregister(int id) { UnregisterHotKey(Handle(), id); }

// The icon with the version-4 conventions: the event in LOWORD(lParam), the
// anchor in wParam, keyboard selection, the standard tooltip.
bool DesktopWindow::AddTrayIcon() {
  tray_ = {};
  tray_.cbSize = sizeof tray_;
  tray_.hWnd = Handle();
  tray_.uID = kTrayIconId;
  tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  tray_.uCallbackMessage = kTrayMessage;
  // Loaded once, for every time the icon is shown, and destroyed at the end.
  if (!trayIcon_) {
    trayIcon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_SELVIX), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), 0));
  }
  tray_.hIcon = trayIcon_;
  lstrcpynW(tray_.szTip, Wide(TrayTooltip(program_.Channels())).c_str(),
            static_cast<int>(std::size(tray_.szTip)));
  if (!Shell_NotifyIconW(NIM_ADD, &tray_)) return false;
  tray_.uVersion = NOTIFYICON_VERSION_4;
  Shell_NotifyIconW(NIM_SETVERSION, &tray_);
  return true;
}

void DesktopWindow::ShowTrayIcon(bool shown) {
  if (!Handle() || shown == trayShown_) return;
  trayShown_ = shown;
  if (shown) {
    AddTrayIcon();
    return;
  }
  Shell_NotifyIconW(NIM_DELETE, &tray_);
  // A window hidden in the notification area would have no way back.
  if (const HWND main = main_.Handle(); main && !IsWindowVisible(main)) ShowMainWindow();
}

void DesktopWindow::ChannelsChanged() {
  if (!trayShown_) return;
  tray_.uFlags = NIF_TIP | NIF_SHOWTIP;
  lstrcpynW(tray_.szTip, Wide(TrayTooltip(program_.Channels())).c_str(),
            static_cast<int>(std::size(tray_.szTip)));
  Shell_NotifyIconW(NIM_MODIFY, &tray_);
}

// A left click or Enter on the icon shows the window; a right click, or the
// menu key or Shift+F10 on it, opens its menu where the shell says.
void DesktopWindow::OnTrayEvent(UINT event, WPARAM anchor) {
  switch (event) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
      ShowMainWindow();
      return;
    case WM_CONTEXTMENU:
      ShowTrayMenu(static_cast<short>(LOWORD(anchor)), static_cast<short>(HIWORD(anchor)));
      return;
    default:
      return;
  }
}

namespace {

// The items of the icon's menu, a submenu's among them; a submenu is
// destroyed with the menu that holds it.
void AppendTrayItems(HMENU menu, const std::vector<TrayMenuItem>& items) {
  for (const TrayMenuItem& item : items) {
    if (item.text.empty()) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (!item.submenu.empty()) {
      HMENU submenu = CreatePopupMenu();
      if (!submenu) continue;
      AppendTrayItems(submenu, item.submenu);
      AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                  Wide(item.text).c_str());
    } else if (item.command == 0) {
      AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, Wide(item.text).c_str());
    } else {
      AppendMenuW(menu, MF_STRING | (item.checked && !item.radio ? UINT{MF_CHECKED} : 0u),
                  static_cast<UINT_PTR>(item.command), Wide(item.text).c_str());
      if (item.radio && item.checked) {
        CheckMenuRadioItem(menu, static_cast<UINT>(item.command), static_cast<UINT>(item.command),
                           static_cast<UINT>(item.command), MF_BYCOMMAND);
      }
    }
  }
}

}  // namespace

// The menu as the channels stand now. Its choice comes back as WM_COMMAND.
// The window is brought to the foreground first, or the menu would not close
// when the user clicks elsewhere.
void DesktopWindow::ShowTrayMenu(int x, int y) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  try {
    AppendTrayItems(menu, program_.TrayMenu());
  } catch (...) {
    DestroyMenu(menu);
    return;
  }
  SetForegroundWindow(Handle());
  TrackPopupMenuEx(menu, TPM_RIGHTBUTTON | (GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN
                                                                                   : TPM_LEFTALIGN),
                   x, y, Handle(), nullptr);
  PostMessageW(Handle(), WM_NULL, 0, 0);
  DestroyMenu(menu);
}

void DesktopWindow::OnTrayCommand(int command) {
  if (command == kTrayShowWindow) {
    ShowMainWindow();
    return;
  }
  if (command == kTrayExit) {
    // Closes as the window's close does, saving.
    if (const HWND main = main_.Handle()) PostMessageW(main, WM_CLOSE, 0, 0);
    return;
  }
  // A preset saved or removed shows in the window's menu too.
  if (program_.RunTrayCommand(command)) {
    if (const HWND main = main_.Handle()) PostMessageW(main, kPresetsChanged, 0, 0);
  }
}

void DesktopWindow::ShowMainWindow() {
  const HWND main = main_.Handle();
  if (!main) return;
  ShowWindow(main, IsIconic(main) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(main);
}

}  // namespace selvix::win32
