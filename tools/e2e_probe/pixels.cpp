// The probe's view of pixels on the screen: which of the system's icons a
// message box shows, told by what is drawn, and its default button.
#include <windows.h>

#include <string>
#include <vector>

#include "probe.h"

namespace probe {

namespace {

// Runs `draw` on a width x height 32-bit memory canvas and returns its
// pixels, row by row, as RGB values (BGRX with the unused byte cleared).
template <typename Draw>
std::vector<DWORD> CanvasPixels(int width, int height, Draw draw) {
  std::vector<DWORD> pixels;
  if (width <= 0 || height <= 0) return pixels;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    DWORD* data = static_cast<DWORD*>(bits);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    draw(screen, memory, data, count);
    GdiFlush();
    pixels.assign(data, data + count);
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  for (DWORD& pixel : pixels) pixel &= 0x00FFFFFFu;
  return pixels;
}

// The screen's pixels in `rect`.
std::vector<DWORD> ScreenPixels(const RECT& rect) {
  return CanvasPixels(rect.right - rect.left, rect.bottom - rect.top,
                      [&rect](HDC screen, HDC memory, DWORD*, std::size_t) {
                        BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen,
                               rect.left, rect.top, SRCCOPY);
                      });
}

// `icon` drawn at (x, y) on a width x height field of `background`.
std::vector<DWORD> DrawnIcon(HICON icon, int width, int height, int x, int y, DWORD background) {
  return CanvasPixels(width, height,
                      [=](HDC, HDC memory, DWORD* data, std::size_t count) {
                        for (std::size_t i = 0; i < count; ++i) data[i] = background;
                        DrawIconEx(memory, x, y, icon, GetSystemMetrics(SM_CXICON),
                                   GetSystemMetrics(SM_CYICON), 0, nullptr, DI_NORMAL);
                      });
}

struct IconMatch {
  std::wstring kind;
  long long differing = -1;  // pixels that differ from the best candidate
};

// Which of the system's standard icons the box's icon control shows on the
// screen: each candidate is drawn where the control would draw it (its
// top-left corner, or centred) on the control's background colour, and the
// one whose pixels all agree wins.
IconMatch MatchIcon(HWND icon_control) {
  RECT rect = {};
  GetWindowRect(icon_control, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const std::vector<DWORD> seen = ScreenPixels(rect);
  IconMatch best;
  if (seen.empty()) return best;
  const DWORD background = seen.front();
  const struct {
    LPCWSTR id;
    const wchar_t* kind;
  } candidates[] = {
      {IDI_HAND, L"error"},         {IDI_QUESTION, L"question"},
      {IDI_EXCLAMATION, L"warning"}, {IDI_ASTERISK, L"information"},
      {IDI_APPLICATION, L"application"},
  };
  const int cx = GetSystemMetrics(SM_CXICON);
  const int cy = GetSystemMetrics(SM_CYICON);
  const POINT places[] = {{0, 0}, {(width - cx) / 2, (height - cy) / 2}};
  bool plain = true;
  for (DWORD pixel : seen) plain = plain && pixel == background;
  if (plain) {
    best.kind = L"none";
    best.differing = 0;
    return best;
  }
  for (const auto& candidate : candidates) {
    const HICON icon = LoadIconW(nullptr, candidate.id);
    if (icon == nullptr) continue;
    for (const POINT& place : places) {
      const std::vector<DWORD> drawn = DrawnIcon(icon, width, height, place.x, place.y, background);
      if (drawn.size() != seen.size()) continue;
      long long differing = 0;
      for (std::size_t i = 0; i < seen.size(); ++i) differing += seen[i] != drawn[i] ? 1 : 0;
      if (best.differing < 0 || differing < best.differing) {
        best.kind = candidate.kind;
        best.differing = differing;
      }
    }
  }
  if (best.differing != 0) best.kind = L"unknown";
  return best;
}

}  // namespace

// A box's icon (error, question, warning, information, application, none,
// or unknown) and its default button's id (-1 for none).
void BoxStyleCommand(const Args& args, Json* json) {
  const HWND box = ParseHandle(args.positional[0]);
  if (!IsWindow(box)) Fail(L"no such window");
  const HWND icon = BoxIconControl(box);
  IconMatch match;
  if (icon == nullptr) {
    match.kind = L"none";
    match.differing = 0;
  } else {
    // The box may not have painted its icon yet.
    const ULONGLONG deadline = GetTickCount64() + 3000;
    for (;;) {
      match = MatchIcon(icon);
      if (match.differing == 0 && match.kind != L"none") break;
      if (GetTickCount64() >= deadline) break;
      Sleep(50);
    }
  }
  json->Key("icon").String(match.kind);
  json->Key("icon_differing_pixels").Int(match.differing);
  // The default button is the one drawn as the default push button.
  long long default_id = -1;
  for (HWND button : BoxButtons(box)) {
    const DWORD style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) default_id = GetDlgCtrlID(button);
  }
  json->Key("default_id").Int(default_id);
}

}  // namespace probe
