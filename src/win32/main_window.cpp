#include "win32/main_window.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

#include "app/program.h"
#include "proc_address.h"
#include "win32/text.h"
#include "settings/settings_store.h"
#include "form/handlers.h"
#include "panel/layout.h"
#include "ports/messages.h"
#include "panel/panel_state.h"
#include "win32/resources/resource.h"
#include "domain/texts.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// Single border, not resizable, minimise but no maximise.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr COLORREF kRed = RGB(255, 0, 0);

int ChannelIndex(Channel channel) { return static_cast<int>(channel); }

const layout::Picture* PictureById(int id) {
  for (const layout::Picture& picture : layout::kPictures) {
    if (picture.id == id) return &picture;
  }
  return nullptr;
}

// The window's font at a character height in pixels. "MS Sans Serif" is a
// bitmap font made per code page; asking for the Central European one keeps
// the captions' "ł" on systems whose own code page lacks it.
HFONT CreateLayoutFont(int height) {
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, EASTEUROPE_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, Wide(layout::kFontName).c_str());
}

const layout::GroupBox& BoxOf(Channel channel) {
  return layout::kGroupBoxes[0].channel == channel ? layout::kGroupBoxes[0]
                                                   : layout::kGroupBoxes[1];
}

ScreenRect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info)) {
    reinterpret_cast<std::vector<ScreenRect>*>(areas)->push_back(FromRect(info.rcWork));
  }
  return TRUE;
}

std::vector<ScreenRect> WorkAreas() {
  std::vector<ScreenRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

}  // namespace

MainWindow::~MainWindow() {
  // A run that never built the window has nothing to free, and loads no
  // user-interface library to free nothing.
  if (!instance_) return;
  Discard();
  for (HBITMAP bitmap : unlit_) DeleteObject(bitmap);
  for (HBITMAP bitmap : lit_) DeleteObject(bitmap);
  DeleteObject(font_);
  DeleteObject(creditFont_);
  if (theme_.module) FreeLibrary(theme_.module);
}

bool MainWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  LoadThemeCalls();
  background_ = GetSysColorBrush(COLOR_BTNFACE);

  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SELVIX));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExW(&windowClass)) return false;

  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);

  CreateMenuBar();
  RECT frame = {0, 0, Scaled(layout::kClientWidth), Scaled(layout::kClientHeight)};
  AdjustWindowRectEx(&frame, kWindowStyle, TRUE, 0);
  // The stored position as it is, unless it lies off every screen.
  const PanelState& state = panel_.State();
  const ScreenRect place = PlacedOnAScreen(
      {state.left, state.top, state.left + frame.right - frame.left,
       state.top + frame.bottom - frame.top},
      WorkAreas());
  // The window procedure keeps the handle in hwnd_ as the window is created.
  CreateWindowExW(0, kClassName, Wide(texts::kAppTitle).c_str(), kWindowStyle, place.left,
                  place.top, place.Width(), place.Height(), nullptr, menu_, instance, this);
  if (!hwnd_) return false;
  CreateControls();
  for (std::size_t item = 0; item < kCheckItemCount; ++item) {
    CheckChanged(static_cast<CheckItem>(item));
  }
  panel_.Attach(this);
  return true;
}

void MainWindow::Discard() {
  if (hwnd_) DestroyWindow(hwnd_);
}

// Positions and sizes are designed at 120 pixels per inch; they are kept as
// they are at lower resolutions (the bitmaps are drawn at their natural size)
// and grow with higher ones.
int MainWindow::Scaled(int designPixels) const {
  const int dpi = dpi_ > layout::kDesignDpi ? dpi_ : layout::kDesignDpi;
  return MulDiv(designPixels, dpi, layout::kDesignDpi);
}

void MainWindow::CreateMenuBar() {
  menu_ = CreateMenu();
  for (const layout::Menu& top : layout::kMenu) {
    HMENU popup = CreatePopupMenu();
    for (const layout::MenuItem& item : top.items) {
      if (!item.caption) break;
      AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(item.command),
                  Wide(item.caption).c_str());
    }
    AppendMenuW(menu_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                Wide(top.caption).c_str());
  }
}

void MainWindow::CreateControls() {
  font_ = CreateLayoutFont(Scaled(layout::kFontHeight));
  creditFont_ = CreateLayoutFont(Scaled(layout::kCreditFontHeight));

  for (const layout::GroupBox& box : layout::kGroupBoxes) {
    const int index = ChannelIndex(box.channel);
    boxes_[static_cast<std::size_t>(index)] = CreateWindowExW(
        0, L"BUTTON", Wide(panel_.State().box(box.channel).caption).c_str(),
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, Scaled(box.rect.left),
        Scaled(box.rect.top), Scaled(box.rect.width), Scaled(box.rect.height), hwnd_, nullptr,
        instance_, nullptr);
    SendMessageW(boxes_[static_cast<std::size_t>(index)], WM_SETFONT,
                 reinterpret_cast<WPARAM>(font_), FALSE);
    // With visual styles a group box draws its caption in the theme's colour;
    // the disconnected caption must be red, so the boxes are drawn here, the
    // frame by the theme where one is active.
    SetWindowSubclass(boxes_[static_cast<std::size_t>(index)], GroupBoxProc,
                      static_cast<UINT_PTR>(index), reinterpret_cast<DWORD_PTR>(this));
  }

  credit_ = CreateWindowExW(0, L"STATIC", Wide(layout::kCreditText).c_str(),
                            WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                            Scaled(layout::kCreditLabel.left), Scaled(layout::kCreditLabel.top),
                            Scaled(layout::kCreditLabel.width), Scaled(layout::kCreditLabel.height),
                            hwnd_, nullptr, instance_, nullptr);
  SendMessageW(credit_, WM_SETFONT, reinterpret_cast<WPARAM>(creditFont_), FALSE);

  for (int input = 1; input <= 4; ++input) {
    const auto slot = static_cast<std::size_t>(input);
    unlit_[slot] = static_cast<HBITMAP>(LoadImageW(
        instance_, MAKEINTRESOURCEW(IDB_UNLIT_BASE + input), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    lit_[slot] = static_cast<HBITMAP>(LoadImageW(
        instance_, MAKEINTRESOURCEW(IDB_LIT_BASE + input), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }

  // The pictures lie over their group box; each one created goes above the
  // ones before it, so the unlit layer covers the lit one.
  for (const layout::Picture& picture : layout::kPictures) {
    const layout::GroupBox& box = BoxOf(picture.channel);
    const layout::Place& place = layout::kInputPlaces[picture.input];
    const bool hidden = picture.layer == layout::Layer::Unlit &&
                        !panel_.State().box(picture.channel).topVisible[
                            static_cast<std::size_t>(picture.input)];
    HWND control = CreateWindowExW(
        0, L"STATIC", nullptr,
        WS_CHILD | (hidden ? 0u : WS_VISIBLE) | WS_CLIPSIBLINGS | SS_OWNERDRAW |
            (picture.clickable ? SS_NOTIFY : 0u),
        Scaled(box.rect.left + place.left), Scaled(box.rect.top + place.top),
        Scaled(layout::kPictureSize), Scaled(layout::kPictureSize), hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(picture.id)), instance_, nullptr);
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (picture.layer == layout::Layer::Unlit) {
      topPictures_[static_cast<std::size_t>(ChannelIndex(picture.channel))]
                  [static_cast<std::size_t>(picture.input)] = control;
    }
  }
}

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<MainWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    created->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    window->hwnd_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return window->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DRAWITEM:
      OnDrawPicture(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_ENDSESSION:
      OnEndSession(wParam != FALSE);
      return 0;
    case WM_DESTROY:
      // The panel keeps the window's last position; the run ends.
      panel_.Attach(nullptr);
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

template <typename Handler>
void MainWindow::Guarded(Handler handler) {
  if (!program_) return;
  try {
    handler(*program_);
  } catch (const std::exception& failure) {
    ShowErrorBox(program_->dialogs, failure.what());
  } catch (...) {
    ShowErrorBox(program_->dialogs, "");
  }
}

void MainWindow::OnCommand(int id, int code) {
  if (const layout::Picture* picture = PictureById(id)) {
    if (picture->clickable && (code == STN_CLICKED || code == STN_DBLCLK)) {
      Guarded([picture](Program& program) { InputClick(program, picture->channel, picture->input); });
    }
    return;
  }
  for (const MenuHandler& entry : kMenuHandlers) {
    if (entry.command == id) {
      Guarded(entry.handler);
      return;
    }
  }
}

// The close handler saves; when saving fails the window stays open.
void MainWindow::OnClose() {
  bool saved = false;
  Guarded([&saved](Program& program) {
    koniec(program);
    saved = true;
  });
  if (saved) Discard();
}

// The session ends with the window open (log-off, shutdown): the position and
// both codes are saved as the close saves them, without any box, since the
// process may be ended at any moment now. Nothing else of the close runs.
void MainWindow::OnEndSession(bool ending) {
  if (!ending || !program_) return;
  try {
    SaveSettingsAtSessionEnd(*program_);
  } catch (...) {
    // Whatever failed leaves the older values.
  }
}

LRESULT MainWindow::OnControlColour(HDC dc, HWND control) {
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  if (control == credit_) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  return reinterpret_cast<LRESULT>(background_);
}

// Each box is subclassed with its channel's index as the subclass id.
LRESULT CALLBACK MainWindow::GroupBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR index, DWORD_PTR data) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;  // WM_PAINT fills the whole box
    case WM_PAINT:
      reinterpret_cast<MainWindow*>(data)->PaintGroupBox(box, static_cast<Channel>(index));
      return 0;
    case WM_NCDESTROY:
      RemoveWindowSubclass(box, GroupBoxProc, index);
      return DefSubclassProc(box, message, wParam, lParam);
    default:
      return DefSubclassProc(box, message, wParam, lParam);
  }
}

// The frame of a group box: the theme's where a visual style is active, the
// classic etched edge otherwise.
void MainWindow::DrawGroupBoxFrame(HWND box, HDC dc, RECT frame) {
  HTHEME data = theme_.complete && theme_.isAppThemed() ? theme_.openThemeData(box, L"BUTTON")
                                                        : nullptr;
  if (!data) {
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    return;
  }
  theme_.drawThemeBackground(data, dc, BP_GROUPBOX, GBS_NORMAL, &frame, nullptr);
  theme_.closeThemeData(data);
}

// The visual-style calls are taken from uxtheme.dll once, as the window is
// built: a run without the window does not load the library.
void MainWindow::LoadThemeCalls() {
  theme_.module = LoadLibraryW(L"uxtheme.dll");
  if (!theme_.module) return;
  theme_.complete = TakeProcAddress(theme_.module, "IsAppThemed", theme_.isAppThemed) &&
                    TakeProcAddress(theme_.module, "OpenThemeData", theme_.openThemeData) &&
                    TakeProcAddress(theme_.module, "DrawThemeBackground",
                                    theme_.drawThemeBackground) &&
                    TakeProcAddress(theme_.module, "CloseThemeData", theme_.closeThemeData);
}

// A group box: its frame and, over its top edge, the caption in the
// channel's caption colour.
void MainWindow::PaintGroupBox(HWND box, Channel channel) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  RECT client;
  GetClientRect(box, &client);
  FillRect(dc, &client, background_);
  HGDIOBJ previousFont = SelectObject(dc, font_);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);

  RECT frame = client;
  frame.top += metrics.tmHeight / 2;
  DrawGroupBoxFrame(box, dc, frame);

  wchar_t caption[128];
  const int length = GetWindowTextW(box, caption, static_cast<int>(std::size(caption)));
  if (length > 0) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, caption, length, &size);
    const int padding = Scaled(2);
    RECT band = {client.left + Scaled(8), client.top, 0, client.top + metrics.tmHeight};
    band.right = std::min<LONG>(band.left + size.cx + 2 * padding, client.right - Scaled(4));
    FillRect(dc, &band, background_);
    SetTextColor(dc, panel_.State().box(channel).colour == CaptionColour::Red
                         ? kRed
                         : GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    ExtTextOutW(dc, band.left + padding, band.top, ETO_CLIPPED, &band, caption,
                static_cast<UINT>(length), nullptr);
  }
  SelectObject(dc, previousFont);
  EndPaint(box, &paint);
}

// A picture: its bitmap at natural size, centred, transparent where it has
// the colour of its bottom-left pixel.
void MainWindow::OnDrawPicture(const DRAWITEMSTRUCT& item) {
  const layout::Picture* picture = PictureById(static_cast<int>(item.CtlID));
  if (!picture) return;
  FillRect(item.hDC, &item.rcItem, background_);
  HBITMAP bitmap = picture->layer == layout::Layer::Lit
                       ? lit_[static_cast<std::size_t>(picture->input)]
                       : unlit_[static_cast<std::size_t>(picture->input)];
  BITMAP info = {};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
  HDC memory = CreateCompatibleDC(item.hDC);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const COLORREF transparent = GetPixel(memory, 0, info.bmHeight - 1);
  const int left = item.rcItem.left + (item.rcItem.right - item.rcItem.left - info.bmWidth) / 2;
  const int top = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - info.bmHeight) / 2;
  GdiTransparentBlt(item.hDC, left, top, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth,
                    info.bmHeight, transparent);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

void MainWindow::CaptionChanged(Channel channel) {
  HWND box = boxes_[static_cast<std::size_t>(ChannelIndex(channel))];
  SetWindowTextW(box, Wide(panel_.State().box(channel).caption).c_str());
  InvalidateRect(box, nullptr, TRUE);
}

void MainWindow::CheckChanged(CheckItem item) {
  CheckMenuItem(menu_, static_cast<UINT>(layout::CommandOf(item)),
                static_cast<UINT>(MF_BYCOMMAND |
                                  (panel_.State().IsChecked(item) ? MF_CHECKED : MF_UNCHECKED)));
}

void MainWindow::PictureChanged(Channel channel, int input) {
  const auto slot = static_cast<std::size_t>(input);
  HWND picture = topPictures_[static_cast<std::size_t>(ChannelIndex(channel))][slot];
  ShowWindow(picture, panel_.State().box(channel).topVisible[slot] ? SW_SHOWNA : SW_HIDE);
}

// The window's rectangle in screen pixels as it stands when not minimised.
// A minimised window's normal position is in work-area coordinates.
ScreenRect MainWindow::NormalRect() const {
  if (IsIconic(hwnd_)) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    GetWindowPlacement(hwnd_, &placement);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST),
                    &monitor);
    return WorkAreaToScreen(FromRect(placement.rcNormalPosition), FromRect(monitor.rcMonitor),
                            FromRect(monitor.rcWork));
  }
  RECT rect = {};
  GetWindowRect(hwnd_, &rect);
  return FromRect(rect);
}

int MainWindow::Left() const { return NormalRect().left; }
int MainWindow::Top() const { return NormalRect().top; }

void MainWindow::MoveTo(int left, int top) {
  SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace selvix::win32
