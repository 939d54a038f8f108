#include "win32/input_button.h"

#include "panel/panel_state.h"
#include "win32/high_contrast.h"
#include "win32/input_accessible.h"
#include "win32/messages.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

WindowClass InputClass() {
  return {.name = L"TInputButton", .style = CS_DBLCLKS, .cursor = LoadCursorW(nullptr, IDC_ARROW)};
}

Arrow ArrowOf(WPARAM key) {
  switch (key) {
    case VK_LEFT: return Arrow::Left;
    case VK_RIGHT: return Arrow::Right;
    case VK_UP: return Arrow::Up;
    default: return Arrow::Down;
  }
}

// Whether a key-down message comes from a key held down (auto-repeat).
bool Repeated(LPARAM flags) { return (flags & (LPARAM{1} << 30)) != 0; }

}  // namespace

InputButton::~InputButton() {
  if (Handle()) DestroyWindow(Handle());
}

bool InputButton::RegisterClass(HINSTANCE instance) {
  return RegisterWindowClass(InputClass(), instance);
}

// The control's text is its accessible name.
bool InputButton::Create(HWND parent, HINSTANCE instance, int id, RECT place, HBITMAP unlit,
                         HBITMAP lit, int dpi) {
  unlit_ = unlit;
  lit_ = lit;
  dpi_ = dpi;
  announcedChecked_ = Checked();
  if (!CreateWindowOf(InputClass(), instance, 0,
                      Wide(InputName(input_.channel, input_.input)).c_str(),
                      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)))) {
    return false;
  }
  SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void InputButton::Place(RECT place, HBITMAP unlit, HBITMAP lit, int dpi) {
  unlit_ = unlit;
  lit_ = lit;
  dpi_ = dpi;
  if (!Handle()) return;
  SetWindowPos(Handle(), nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(Handle(), nullptr, FALSE);
}

bool InputButton::Checked() const { return InputChecked(state_, input_.channel, input_.input); }

LRESULT InputButton::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      *alive_ = true;
      break;
    case WM_NCDESTROY:
      *alive_ = false;
      break;
    case WM_ERASEBKGND:
      return TRUE;  // WM_PAINT fills the whole control
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(Handle());
      owner_.Select(input_);
      return 0;
    case kSelectByDefaultAction:
      owner_.Select(input_);
      return 0;
    case WM_KEYDOWN:
      if (OnKey(wParam, lParam)) return 0;
      break;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return 0;
    case WM_SETFOCUS:
      owner_.FocusTaken(*this);
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(Handle(), nullptr, FALSE);
      return 0;
    case BM_GETCHECK:
      return Checked() ? BST_CHECKED : BST_UNCHECKED;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT result = AccessibleObject(wParam)) return result;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(Handle(), message, wParam, lParam);
}

// What failed in a click, a key or the context menu is the owner's to show.
LRESULT InputButton::OnFailure(UINT, const char* what) {
  owner_.ShowFailure(what);
  return 0;
}

// Tab and Shift+Tab, the arrows, Space and Enter (once per press, not again
// while held). Any of them shows the focus from then on. Other keys (Alt,
// F10) go on to the system, which opens the menu.
bool InputButton::OnKey(WPARAM key, LPARAM flags) {
  switch (key) {
    case VK_TAB:
      owner_.ShowKeyboardCues();
      owner_.MoveFocus(input_, std::nullopt);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      owner_.ShowKeyboardCues();
      owner_.MoveFocus(input_, ArrowOf(key));
      return true;
    case VK_SPACE:
    case VK_RETURN:
      owner_.ShowKeyboardCues();
      if (!Repeated(flags)) owner_.Select(input_);
      return true;
    default:
      return false;
  }
}

// From the keyboard (lParam -1) the menu opens at the control's centre.
void InputButton::OnContextMenu(LPARAM at) {
  POINT point = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (at == -1) {
    RECT area;
    GetClientRect(Handle(), &area);
    point = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ClientToScreen(Handle(), &point);
  }
  owner_.ShowContextMenu(input_, point);
}

// The input's object for a screen reader; 0 (the system's own answer) when
// it cannot be made.
LRESULT InputButton::AccessibleObject(WPARAM wParam) {
  try {
    return InputAccessibleResult(Handle(), alive_, Wide(InputName(input_.channel, input_.input)),
                                 [this] { return owner_.Description(input_); }, wParam);
  } catch (...) {
    return 0;
  }
}

void InputButton::Redraw() {
  if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void InputButton::AnnounceCheckedState() {
  if (!Handle()) return;
  const bool checked = Checked();
  if (checked == announcedChecked_) return;
  announcedChecked_ = checked;
  NotifyWinEvent(EVENT_OBJECT_STATECHANGE, Handle(), OBJID_CLIENT, CHILDID_SELF);
}

void InputButton::CuesChanged() {
  if (Handle() && GetFocus() == Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

// Its lit or its unlit picture (drawn at the size its place has at the
// window's resolution) at natural size, centred, transparent where
// it has the colour of its bottom-left pixel; the focus rectangle inside it
// once the keyboard has been used.
void InputButton::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(Handle(), &paint);
  RECT area;
  GetClientRect(Handle(), &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  HBITMAP bitmap = ShowsLit(state_, input_.channel, input_.input) ? lit_ : unlit_;
  BITMAP info = {};
  if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const COLORREF transparent = GetPixel(memory, 0, info.bmHeight - 1);
    const int left = area.left + (area.right - area.left - info.bmWidth) / 2;
    const int top = area.top + (area.bottom - area.top - info.bmHeight) / 2;
    GdiTransparentBlt(dc, left, top, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth,
                      info.bmHeight, transparent);
    SelectObject(memory, previous);
    DeleteDC(memory);
  }
  if (GetFocus() == Handle() && owner_.KeyboardCuesShown()) DrawFocus(dc, area);
  EndPaint(Handle(), &paint);
}

// The focus rectangle, one pixel in from the control's edge, in the margin
// around the bitmap: the usual dotted one, or under a high-contrast theme a
// solid double line in the system's highlight colour.
void InputButton::DrawFocus(HDC dc, RECT area) const {
  const int inset = layout::Scaled(1, dpi_);
  InflateRect(&area, -inset, -inset);
  if (!HighContrast()) {
    DrawFocusRect(dc, &area);
    return;
  }
  HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
  FrameRect(dc, &area, brush);
  InflateRect(&area, -inset, -inset);
  FrameRect(dc, &area, brush);
}

}  // namespace selvix::win32
