// TForm1: the switch panel as a plain Win32 window, built from the tables of
// ui/layout.h and the panel's state when the start-up has decided to show it,
// and drawing from that state from then on. One window procedure dispatches
// each message to one handler; no exception ever leaves it. Each input is one
// control of its own that draws its lit or unlit picture, takes the keyboard
// focus and answers screen readers (panel/focus.h has the rules).
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include <array>

#include "panel/focus.h"
#include "panel/placement.h"
#include "ports/panel.h"

namespace selvix {
struct Program;
class StatePanel;
}  // namespace selvix

namespace selvix::win32 {

class MainWindow : public PanelView {
 public:
  explicit MainWindow(StatePanel& panel) : panel_(panel) {}
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window and its controls, hidden, as the panel's state holds
  // them; from then on the panel passes its changes on to the window.
  bool Create(HINSTANCE instance);
  // Discards the window; the panel keeps its state.
  void Discard();
  void SetProgram(Program* program) { program_ = program; }

  // The window handle; null before Create and after Discard.
  const HWND& Handle() const { return hwnd_; }

  // PanelView
  void CaptionChanged(Channel channel) override;
  void CheckChanged(CheckItem item) override;
  void PictureChanged(Channel channel, int input) override;
  int Left() const override;
  int Top() const override;
  void MoveTo(int left, int top) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK InputProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnInputMessage(HWND control, PanelInput input, UINT message, WPARAM wParam,
                         LPARAM lParam);

  void CreateControls();
  void CreateMenuBar();
  void OnCommand(int id);
  void OnClose();
  void OnEndSession(bool ending, bool closeApp);
  void OnDeviceChange(WPARAM event);
  void RegisterForUsbDevices();
  LRESULT OnControlColour(HDC dc, HWND control);
  static LRESULT CALLBACK GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
  void PaintGroupBox(HWND box, Channel channel);
  void DrawGroupBoxFrame(HWND box, HDC dc, RECT frame);
  void LoadThemeCalls();
  void CreateInputs();
  HWND InputControl(PanelInput input) const;
  void PaintInput(HWND control, PanelInput input);
  void DrawFocus(HDC dc, RECT area) const;
  bool OnInputKey(PanelInput input, WPARAM key, LPARAM flags);
  void FocusInput(PanelInput input);
  void SelectInput(PanelInput input);
  void HideKeyboardCues();
  void ShowKeyboardCues();
  void OnUpdateUiState(WORD action, WORD flags);
  void AnnounceCheckedStates(Channel channel);
  LRESULT AccessibleInput(HWND control, PanelInput input, WPARAM wParam);
  int Scaled(int designPixels) const;
  ScreenRect NormalRect() const;
  // Runs a handler; a failure that escapes it is shown in the error box.
  template <typename Handler>
  void Guarded(Handler handler);

  StatePanel& panel_;
  Program* program_ = nullptr;
  HWND hwnd_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HMENU menu_ = nullptr;
  HDEVNOTIFY deviceNotification_ = nullptr;
  HFONT font_ = nullptr;
  HFONT creditFont_ = nullptr;
  HBRUSH background_ = nullptr;
  int dpi_ = 96;

  std::array<HWND, 2> boxes_{};  // by channel
  HWND credit_ = nullptr;
  std::array<std::array<HWND, 5>, 2> inputs_{};    // [channel][input]
  std::array<std::array<bool, 5>, 2> checked_{};   // as last announced, [channel][input]
  HWND focused_ = nullptr;                          // the input that had the focus last
  bool keyboardCues_ = false;                       // the keyboard was used: focus shown
  bool comJoined_ = false;
  std::array<HBITMAP, 5> unlit_{};                    // [input]
  std::array<HBITMAP, 5> lit_{};                      // [input]

  // uxtheme.dll and the four calls the group boxes draw their frame with.
  struct ThemeCalls {
    HMODULE module = nullptr;
    bool complete = false;
    decltype(&IsAppThemed) isAppThemed = nullptr;
    decltype(&OpenThemeData) openThemeData = nullptr;
    decltype(&DrawThemeBackground) drawThemeBackground = nullptr;
    decltype(&CloseThemeData) closeThemeData = nullptr;
  };
  ThemeCalls theme_;
};

}  // namespace selvix::win32
