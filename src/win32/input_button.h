// One input of one channel as a control of its own: it draws its lit or
// unlit picture from the panel's state, takes the keyboard focus, draws the
// focus rectangle once the keyboard has been used, and answers screen
// readers as a radio button. What its keys and clicks mean is its owner's:
// it reports a move of the focus (Tab, an arrow) and a selection (a click,
// Space or Enter once per press, a screen reader's default action), and a
// failure that escapes its handling of a message goes to its owner too.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "panel/focus.h"
#include "panel/layout.h"
#include "win32/window_class.h"

namespace selvix::win32 {

class InputButton;

class InputButtonOwner {
 public:
  // Tab or Shift+Tab (no arrow), or an arrow key, on `from`.
  virtual void MoveFocus(PanelInput from, std::optional<Arrow> arrow) = 0;
  virtual void Select(PanelInput input) = 0;
  virtual void FocusTaken(InputButton& button) = 0;
  // The keyboard was used in the window: focus rectangles show from now on.
  virtual void ShowKeyboardCues() = 0;
  virtual bool KeyboardCuesShown() const = 0;
  // The input's context menu (right click, Shift+F10, the Menu key) at a
  // point on the screen.
  virtual void ShowContextMenu(PanelInput input, POINT at) = 0;
  // The input's name, as its tooltip and its accessible description give it.
  virtual std::wstring Description(PanelInput input) const = 0;
  // A failure escaped the control's handling of a message (a selection, the
  // context menu), with its text.
  virtual void ShowFailure(const char* what) = 0;

 protected:
  ~InputButtonOwner() = default;
};

class InputButton final : private Window {
 public:
  InputButton(PanelInput input, const PanelState& state, InputButtonOwner& owner)
      : input_(input), state_(state), owner_(owner) {}
  ~InputButton();
  InputButton(const InputButton&) = delete;
  InputButton& operator=(const InputButton&) = delete;

  static bool RegisterClass(HINSTANCE instance);

  // The control at `place` (client pixels) in `parent`, with the control id
  // `id`, drawing `unlit` and `lit` (which outlive it).
  bool Create(HWND parent, HINSTANCE instance, int id, RECT place, HBITMAP unlit, HBITMAP lit,
              int dpi);

  // Moved to `place`, drawing `unlit` and `lit` at `dpi` (the window's
  // resolution changed).
  void Place(RECT place, HBITMAP unlit, HBITMAP lit, int dpi);

  using Window::Handle;
  PanelInput Input() const { return input_; }
  // The state's picture of this input changed: drawn again.
  void Redraw();
  // Screen readers are told when its checked state changed since they last
  // heard of it.
  void AnnounceCheckedState();
  // The focus rectangle shows or goes.
  void CuesChanged();

 private:
  // Window
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFailure(UINT message, const char* what) override;
  bool OnKey(WPARAM key, LPARAM flags);
  void OnContextMenu(LPARAM at);
  void Paint();
  void DrawFocus(HDC dc, RECT area) const;
  LRESULT AccessibleObject(WPARAM wParam);
  bool Checked() const;

  const PanelInput input_;
  const PanelState& state_;
  InputButtonOwner& owner_;
  HBITMAP unlit_ = nullptr;
  HBITMAP lit_ = nullptr;
  int dpi_ = layout::kDesignDpi;
  bool announcedChecked_ = false;  // the checked state screen readers last heard of
  // Whether the control still exists, shared with the accessible objects
  // handed out for it: a screen reader may hold one past the control's end.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
};

}  // namespace selvix::win32
