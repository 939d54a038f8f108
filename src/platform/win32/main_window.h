// TForm1: the switch panel as a plain Win32 window, built from the tables of
// ui/layout.h. One window procedure dispatches each message to one handler;
// no exception ever leaves it.
#pragma once

#include <windows.h>

#include <array>

#include "platform/panel.h"

namespace selvix {
struct Program;
}

namespace selvix::win32 {

class MainWindow : public Panel {
 public:
  MainWindow() = default;
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Builds the window and its controls, hidden, at the designed position.
  bool Create(HINSTANCE instance);
  // Discards the window without ending the run.
  void Discard();
  void SetProgram(Program* program) { program_ = program; }
  // From now on closing the window ends the message loop.
  void EndRunOnDestroy() { endRunOnDestroy_ = true; }

  // The window handle; null before Create and after Discard.
  const HWND& Handle() const { return hwnd_; }

  // Panel
  void SetBoxCaption(Channel channel, const std::string& caption, CaptionColour colour) override;
  void SetChecked(CheckItem item, bool checked) override;
  bool IsChecked(CheckItem item) const override;
  void SetTopPictureVisible(Channel channel, int input, bool visible) override;
  int Left() const override;
  int Top() const override;
  void SetLeft(int left) override;
  void SetTop(int top) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  void CreateMenuBar();
  void OnCommand(int id, int code);
  void OnClose();
  LRESULT OnControlColour(HDC dc, HWND control);
  static LRESULT CALLBACK GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR data);
  void PaintGroupBox(HWND box, std::size_t index);
  void OnDrawPicture(const DRAWITEMSTRUCT& item);
  int Scaled(int designPixels) const;
  RECT NormalRect() const;
  void MoveTo(int left, int top);
  // Runs a handler; a failure that escapes it is shown in the error box.
  template <typename Handler>
  void Guarded(Handler handler);

  HWND hwnd_ = nullptr;
  HINSTANCE instance_ = nullptr;
  HMENU menu_ = nullptr;
  HFONT font_ = nullptr;
  HFONT creditFont_ = nullptr;
  HBRUSH background_ = nullptr;
  int dpi_ = 96;
  Program* program_ = nullptr;
  bool endRunOnDestroy_ = false;

  std::array<HWND, 2> boxes_{};               // by channel
  std::array<CaptionColour, 2> boxColours_{};  // by channel
  HWND credit_ = nullptr;
  std::array<std::array<HWND, 5>, 2> topPictures_{};  // [channel][input]
  std::array<HBITMAP, 5> unlit_{};                    // [input]
  std::array<HBITMAP, 5> lit_{};                      // [input]
};

}  // namespace selvix::win32
