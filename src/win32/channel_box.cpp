#include "win32/channel_box.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <iterator>

#include "panel/panel_looks.h"
#include "panel/panel_state.h"
#include "proc_address.h"
#include "win32/dll_search.h"
#include "win32/high_contrast.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// uxtheme.dll and the four calls the frames are drawn with, taken once, when
// the first box is built: a run without the window does not load the
// library. It stays loaded for the rest of the run.
struct ThemeCalls {
  bool complete = false;
  decltype(&IsAppThemed) isAppThemed = nullptr;
  decltype(&OpenThemeData) openThemeData = nullptr;
  decltype(&DrawThemeBackground) drawThemeBackground = nullptr;
  decltype(&CloseThemeData) closeThemeData = nullptr;
};

const ThemeCalls& Theme() {
  // The result is kept even when loading fails: there is no second attempt, and DrawFrame falls
  // back to the classic edge.
  static const ThemeCalls calls = [] {
    ThemeCalls loaded;
    HMODULE module = LoadDllFrom(L"uxtheme.dll", DllFolders::System);
    if (!module) return loaded;
    // The chain stops at the first missing export and leaves the later pointers null, so none may
    // be called unless complete is true.
    loaded.complete =
        TakeProcAddress(module, "IsAppThemed", loaded.isAppThemed) &&
        TakeProcAddress(module, "OpenThemeData", loaded.openThemeData) &&
        TakeProcAddress(module, "DrawThemeBackground", loaded.drawThemeBackground) &&
        TakeProcAddress(module, "CloseThemeData", loaded.closeThemeData);
    return loaded;
  }();
  return calls;
}

}  // namespace

void ChannelBox::Create(HWND parent, HINSTANCE instance, RECT place, HFONT font, int dpi) {
  font_ = font;
  dpi_ = dpi;
  Theme();
  box_ = CreateWindowExW(0, L"BUTTON", Wide(CaptionOf(channel_, state_.Look(channel_))).c_str(),
                         WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, place.left,
                         place.top, place.right - place.left, place.bottom - place.top, parent,
                         nullptr, instance, nullptr);
  if (!box_) return;
  SendMessageW(box_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowSubclass(box_, Proc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void ChannelBox::Place(RECT place, HFONT font, int dpi) {
  font_ = font;
  dpi_ = dpi;
  if (!box_) return;
  SendMessageW(box_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SetWindowPos(box_, nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(box_, nullptr, TRUE);
}

void ChannelBox::CaptionChanged() {
  if (!box_) return;
  SetWindowTextW(box_, Wide(CaptionOf(channel_, state_.Look(channel_))).c_str());
  InvalidateRect(box_, nullptr, TRUE);
}

LRESULT CALLBACK ChannelBox::Proc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<ChannelBox*>(data);
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;  // WM_PAINT fills the whole box
    case WM_PAINT:
      self->Paint();
      return 0;
    case WM_NCDESTROY:
      // Cleared first, so later calls find no window; the message still goes on to the button's
      // own clean-up after the subclass is removed.
      self->box_ = nullptr;
      RemoveWindowSubclass(box, Proc, id);
      return DefSubclassProc(box, message, wParam, lParam);
    default:
      return DefSubclassProc(box, message, wParam, lParam);
  }
}

// The frame: a line in the system's text colour under a high-contrast theme,
// the theme's where a visual style is active, the classic etched edge
// otherwise.
void ChannelBox::DrawFrame(HDC dc, RECT frame) {
  if (HighContrast()) {
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWTEXT));
    return;
  }
  const ThemeCalls& theme = Theme();
  // The theme is opened afresh for each drawing, so no handle is kept across a change of theme;
  // null, from whatever cause, selects the etched edge.
  HTHEME data =
      theme.complete && theme.isAppThemed() ? theme.openThemeData(box_, L"BUTTON") : nullptr;
  if (!data) {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    return;
  }
  theme.drawThemeBackground(data, dc, BP_GROUPBOX, GBS_NORMAL, &frame, nullptr);
  theme.closeThemeData(data);
}

// The frame and, over its top edge, the caption in the channel's colour.
void ChannelBox::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box_, &paint);
  HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
  RECT client;
  GetClientRect(box_, &client);
  FillRect(dc, &client, background);
  HGDIOBJ previousFont = SelectObject(dc, font_);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);

  RECT frame = client;
  frame.top += metrics.tmHeight / 2;
  DrawFrame(dc, frame);

  wchar_t caption[128];
  const int length = GetWindowTextW(box_, caption, static_cast<int>(std::size(caption)));
  if (length > 0) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, caption, length, &size);
    const int padding = Scaled(2);
    RECT band = {client.left + Scaled(8), client.top, 0, client.top + metrics.tmHeight};
    band.right = std::min<LONG>(band.left + size.cx + 2 * padding, client.right - Scaled(4));
    FillRect(dc, &band, background);
    SetTextColor(dc, ColourOf(state_.Look(channel_)) == CaptionColour::Red
                         ? kRed
                         : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, band.left + padding, band.top, ETO_CLIPPED, &band, caption,
                static_cast<UINT>(length), nullptr);
  }
  SelectObject(dc, previousFont);
  EndPaint(box_, &paint);
}

}  // namespace selvix::win32
