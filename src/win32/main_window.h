// TForm1: the switch panel as a plain Win32 window, built from the tables of
// panel/layout.h and the panel's state when the start-up has decided to show
// it, and drawing from that state from then on. The frame holds the menu,
// the commands, the close and the end of the session; each control is an
// object of its own (channel_box.h, input_button.h). OnMessage dispatches
// each message to one small handler; a failure that escapes one, here or in
// an input's handling of a click or a key, shows in the error box.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "panel/focus.h"
#include "panel/layout.h"
#include "ports/panel.h"
#include "settings/remote_settings.h"
#include "win32/channel_box.h"
#include "win32/device_notification.h"
#include "win32/gdi.h"
#include "win32/input_button.h"
#include "win32/input_pictures.h"
#include "win32/owner_window.h"
#include "win32/window_class.h"

namespace selvix {
class Program;
class StatePanel;
}  // namespace selvix

namespace selvix::win32 {

class MainWindow : public PanelView,
                   public OwnerWindow,
                   private Window,
                   private InputButtonOwner,
                   private NamesObserver {
 public:
  explicit MainWindow(StatePanel& panel);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window and its controls, hidden, as the panel's state holds
  // them; from then on the panel passes its changes on to the window.
  bool Create(HINSTANCE instance);
  // Discards the window; the panel keeps its state.
  void Discard();
  void SetProgram(Program* program) { program_ = program; }
  // The inputs' tooltips, made once the window has drawn itself.
  void CreateTooltips();

  // OwnerWindow: the window handle; null before Create and after Discard.
  HWND Handle() const override { return Window::Handle(); }

  // PanelView
  void ChannelChanged(Channel channel) override;
  void CheckChanged(CheckItem item) override;
  int Left() const override;
  int Top() const override;
  void MoveTo(int left, int top) override;

 private:
  // Window
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFailure(UINT message, const char* what) override;

  void CreateMenuBar();
  void FillPresetsMenu();
  void CreateControls();
  void OnDpiChanged(int dpi, const RECT& suggested);
  void OnCommand(int id);
  void OnSetFocus();
  void OnSize(WPARAM kind);
  void OnClose();
  void OnEndSession(bool ending, bool closeApp);
  void OnDeviceChange(WPARAM event);
  void OnReopenTimer();
  void OnDestroy();
  LRESULT OnControlColour(HDC dc, HWND control);
  void OnUpdateUiState(WORD action, WORD flags);
  void HideKeyboardCues();

  // InputButtonOwner
  void MoveFocus(PanelInput from, std::optional<Arrow> arrow) override;
  void Select(PanelInput input) override;
  void FocusTaken(InputButton& button) override { focused_ = &button; }
  void ShowKeyboardCues() override;
  bool KeyboardCuesShown() const override { return keyboardCues_; }
  void ShowContextMenu(PanelInput input, POINT at) override;
  std::wstring Description(PanelInput input) const override;
  void ShowFailure(const char* what) override;

  // NamesObserver
  void NamesChanged() override;
  LRESULT OnNotify(const NMHDR& header);

  void AnnounceCheckedStates(Channel channel);
  InputButton* Button(PanelInput input) const;
  ChannelBox& Box(Channel channel) { return *boxes_[static_cast<std::size_t>(channel)]; }
  int Scaled(int designPixels) const { return layout::Scaled(designPixels, dpi_); }
  RECT ScaledRect(int left, int top, int width, int height) const;
  RECT BoxPlace(Channel channel) const;
  RECT InputPlace(PanelInput input) const;
  RECT CreditPlace() const;
  void MakeFontsAndPictures();

  StatePanel& panel_;
  Program* program_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HMENU menu_ = nullptr;
  HMENU presetsMenu_ = nullptr;  // the "Presety" popup, built anew as the presets stand
  int dpi_ = 96;
  Font font_;
  Font creditFont_;
  InputPictures pictures_;  // drawn at the size the inputs' places have at dpi_

  std::array<std::unique_ptr<ChannelBox>, 2> boxes_;  // by channel
  HWND credit_ = nullptr;
  std::vector<std::unique_ptr<InputButton>> inputs_;
  InputButton* focused_ = nullptr;  // the input that had the focus last
  bool keyboardCues_ = false;       // the keyboard was used: focus shown
  UsbDeviceNotification usb_;
  HWND tooltips_ = nullptr;
  std::wstring tipText_;  // the text the tooltip shows now
};

}  // namespace selvix::win32
