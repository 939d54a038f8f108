#include "win32/main_window.h"

#include <commctrl.h>
#include <dbt.h>
#include <objbase.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <vector>

#include "app/commands.h"
#include "domain/texts.h"
#include "form/handlers.h"
#include "form/program.h"
#include "panel/layout.h"
#include "panel/panel_looks.h"
#include "panel/panel_state.h"
#include "ports/messages.h"
#include "proc_address.h"
#include "win32/dll_search.h"
#include "win32/input_accessible.h"
#include "win32/resources/resource.h"
#include "win32/text.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
constexpr wchar_t kInputClassName[] = L"TInputButton";
// Single border, not resizable, minimise but no maximise.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr COLORREF kRed = RGB(255, 0, 0);
// GUID_DEVINTERFACE_USB_DEVICE: the interface every USB device shows, the
// switch's controller among them.
constexpr GUID kUsbDeviceInterface = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

int ChannelIndex(Channel channel) { return static_cast<int>(channel); }

// The input whose control has this id: the id of its top-layer picture.
const layout::Picture* InputById(int id) {
  for (const layout::Picture& picture : layout::kPictures) {
    if (picture.id == id && picture.layer == layout::Layer::Unlit) return &picture;
  }
  return nullptr;
}

bool HighContrast() {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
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
  WNDCLASSEXW inputClass = {};
  inputClass.cbSize = sizeof inputClass;
  inputClass.style = CS_DBLCLKS;
  inputClass.lpfnWndProc = InputProc;
  inputClass.hInstance = instance;
  inputClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  inputClass.lpszClassName = kInputClassName;
  if (!RegisterClassExW(&inputClass)) return false;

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
  RegisterForUsbDevices();
  HideKeyboardCues();
  for (std::size_t item = 0; item < kCheckItemCount; ++item) {
    CheckChanged(static_cast<CheckItem>(item));
  }
  panel_.Attach(this);
  return true;
}

// Every top-level window hears of changes to the device tree
// (DBT_DEVNODES_CHANGED); a USB device's arrival and removal come only to a
// window that asks for them.
void MainWindow::RegisterForUsbDevices() {
  DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = kUsbDeviceInterface;
  deviceNotification_ = RegisterDeviceNotificationW(hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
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

  credit_ = CreateWindowExW(0, L"STATIC", Wide(texts::kCredit).c_str(),
                            WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                            Scaled(layout::kCreditLabel.left), Scaled(layout::kCreditLabel.top),
                            Scaled(layout::kCreditLabel.width), Scaled(layout::kCreditLabel.height),
                            hwnd_, nullptr, instance_, nullptr);
  SendMessageW(credit_, WM_SETFONT, reinterpret_cast<WPARAM>(creditFont_), FALSE);

  CreateInputs();
}

// One control per input, over its group box, with the id of its top-layer
// picture and its accessible name as its text.
void MainWindow::CreateInputs() {
  for (int input = 1; input <= 4; ++input) {
    const auto slot = static_cast<std::size_t>(input);
    unlit_[slot] = static_cast<HBITMAP>(LoadImageW(
        instance_, MAKEINTRESOURCEW(IDB_UNLIT_BASE + input), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    lit_[slot] = static_cast<HBITMAP>(LoadImageW(
        instance_, MAKEINTRESOURCEW(IDB_LIT_BASE + input), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  }
  for (const layout::Picture& picture : layout::kPictures) {
    if (picture.layer != layout::Layer::Unlit) continue;
    const layout::GroupBox& box = BoxOf(picture.channel);
    const layout::Place& place = layout::kInputPlaces[picture.input];
    HWND control = CreateWindowExW(
        0, kInputClassName, Wide(InputName(picture.channel, picture.input)).c_str(),
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, Scaled(box.rect.left + place.left),
        Scaled(box.rect.top + place.top), Scaled(layout::kPictureSize),
        Scaled(layout::kPictureSize), hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(picture.id)), instance_, this);
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const auto channel = static_cast<std::size_t>(ChannelIndex(picture.channel));
    const auto slot = static_cast<std::size_t>(picture.input);
    inputs_[channel][slot] = control;
    checked_[channel][slot] = InputChecked(panel_.State(), picture.channel, picture.input);
  }
}

HWND MainWindow::InputControl(PanelInput input) const {
  if (input.input < 1 || input.input > 4) return nullptr;
  return inputs_[static_cast<std::size_t>(ChannelIndex(input.channel))]
                [static_cast<std::size_t>(input.input)];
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
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETFOCUS:
      // The focus goes on to the input that had it, or to the first tab stop.
      SetFocus(focused_ ? focused_ : InputControl(FirstTabStop(panel_.State())));
      return 0;
    case WM_UPDATEUISTATE:
      OnUpdateUiState(LOWORD(wParam), HIWORD(wParam));
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      // A high-contrast theme turned on or off: frames and focus follow.
      RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // the program may always be ended, by the session or an installer
    case WM_ENDSESSION:
      OnEndSession(wParam != FALSE, (static_cast<DWORD>(lParam) & ENDSESSION_CLOSEAPP) != 0);
      return 0;
    case WM_DEVICECHANGE:
      OnDeviceChange(wParam);
      return TRUE;
    case WM_DESTROY:
      // The panel keeps the window's last position; the run ends.
      if (deviceNotification_) UnregisterDeviceNotification(deviceNotification_);
      deviceNotification_ = nullptr;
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

void MainWindow::OnCommand(int id) {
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
// An installer that replaces the program (the Restart Manager) closes it the
// same way, with `closeApp`: the program saves the same and ends, so that
// its file is free.
void MainWindow::OnEndSession(bool ending, bool closeApp) {
  if (!ending || !program_) return;
  try {
    program_->settings.SaveSettingsAtSessionEnd();
  } catch (...) {
    // Whatever failed leaves the older values.
  }
  if (closeApp) Discard();
}

// A device came or went, or the device tree changed: the switch may be
// among them.
void MainWindow::OnDeviceChange(WPARAM event) {
  if (event == DBT_DEVNODES_CHANGED || event == DBT_DEVICEARRIVAL ||
      event == DBT_DEVICEREMOVECOMPLETE) {
    Guarded(DeviceChanged);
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

// The frame of a group box: a line in the system's text colour under a
// high-contrast theme, the theme's where a visual style is active, the
// classic etched edge otherwise.
void MainWindow::DrawGroupBoxFrame(HWND box, HDC dc, RECT frame) {
  if (HighContrast()) {
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWTEXT));
    return;
  }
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
  theme_.module = LoadDllFrom(L"uxtheme.dll", DllFolders::System);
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

LRESULT CALLBACK MainWindow::InputProc(HWND control, UINT message, WPARAM wParam,
                                       LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(control, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(
                          reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(control, GWLP_USERDATA));
  const layout::Picture* picture = InputById(GetDlgCtrlID(control));
  if (!window || !picture) return DefWindowProcW(control, message, wParam, lParam);
  return window->OnInputMessage(control, {picture->channel, picture->input}, message, wParam,
                                lParam);
}

LRESULT MainWindow::OnInputMessage(HWND control, PanelInput input, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;  // WM_PAINT fills the whole control
    case WM_PAINT:
      PaintInput(control, input);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SetFocus(control);
      SelectInput(input);
      return 0;
    case WM_KEYDOWN:
      if (OnInputKey(input, wParam, lParam)) return 0;
      break;
    case WM_SETFOCUS:
      focused_ = control;
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(control, nullptr, FALSE);
      return 0;
    case BM_GETCHECK:
      return InputChecked(panel_.State(), input.channel, input.input) ? BST_CHECKED
                                                                       : BST_UNCHECKED;
    case WM_GETOBJECT:
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) {
        if (const LRESULT result = AccessibleInput(control, input, wParam)) return result;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(control, message, wParam, lParam);
}

// The input's object for a screen reader; 0 (the system's own answer) when
// it cannot be made. Screen readers in other processes reach it through COM,
// which the window's thread answers from its message loop: the thread joins
// a single-threaded apartment when the first one asks, and stays in it for
// the rest of the run. A run without a screen reader never starts COM here.
LRESULT MainWindow::AccessibleInput(HWND control, PanelInput input, WPARAM wParam) {
  if (!comJoined_) {
    comJoined_ = true;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  }
  try {
    return InputAccessibleResult(control, Wide(InputName(input.channel, input.input)), wParam);
  } catch (...) {
    return 0;
  }
}

// Tab and Shift+Tab to the other channel, the arrows within the channel,
// Space and Enter select (once per press, not again while held). Any of them
// shows the focus from then on. Other keys (Alt, F10) go on to the system,
// which opens the menu.
bool MainWindow::OnInputKey(PanelInput input, WPARAM key, LPARAM flags) {
  switch (key) {
    case VK_TAB:
      ShowKeyboardCues();
      FocusInput(NextTabStop(panel_.State(), input.channel));
      return true;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      ShowKeyboardCues();
      FocusInput({input.channel, ArrowTarget(input.input, ArrowOf(key))});
      return true;
    case VK_SPACE:
    case VK_RETURN:
      ShowKeyboardCues();
      if (!Repeated(flags)) SelectInput(input);
      return true;
    default:
      return false;
  }
}

void MainWindow::FocusInput(PanelInput input) {
  if (HWND control = InputControl(input)) SetFocus(control);
}

// A click, Space or Enter: the input's handler, where the picture it shows
// carries one.
void MainWindow::SelectInput(PanelInput input) {
  if (!SelectionRunsHandler(panel_.State(), input.channel, input.input)) return;
  Guarded([input](Program& program) { InputClick(program, input.channel, input.input); });
}

// No focus rectangle until the keyboard is used in the window. The window
// keeps that itself as well as telling the system: where the system shows
// keyboard cues always (Wine does by default) it keeps no hidden state, and
// a mouse user must still see no focus rectangle.
void MainWindow::HideKeyboardCues() {
  keyboardCues_ = false;
  SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void MainWindow::ShowKeyboardCues() {
  SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  OnUpdateUiState(UIS_CLEAR, UISF_HIDEFOCUS);
}

// The system's word that the keyboard was used (Alt, for one) or that focus
// cues go again.
void MainWindow::OnUpdateUiState(WORD action, WORD flags) {
  if ((flags & UISF_HIDEFOCUS) == 0 || (action != UIS_SET && action != UIS_CLEAR)) return;
  const bool shown = action == UIS_CLEAR;
  if (shown == keyboardCues_) return;
  keyboardCues_ = shown;
  if (focused_) InvalidateRect(focused_, nullptr, FALSE);
}

// An input: its lit or its unlit picture at natural size, centred,
// transparent where it has the colour of its bottom-left pixel; the focus
// rectangle inside it once the keyboard has been used.
void MainWindow::PaintInput(HWND control, PanelInput input) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(control, &paint);
  RECT area;
  GetClientRect(control, &area);
  FillRect(dc, &area, background_);
  const auto slot = static_cast<std::size_t>(input.input);
  HBITMAP bitmap =
      ShowsLit(panel_.State(), input.channel, input.input) ? lit_[slot] : unlit_[slot];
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
  if (GetFocus() == control && keyboardCues_) DrawFocus(dc, area);
  EndPaint(control, &paint);
}

// The focus rectangle, one pixel in from the control's edge, in the margin
// around the bitmap: the usual dotted one, or under a high-contrast theme a
// solid double line in the system's highlight colour.
void MainWindow::DrawFocus(HDC dc, RECT area) const {
  const int inset = Scaled(1);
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

// Screen readers hear of each input whose checked state changed.
void MainWindow::AnnounceCheckedStates(Channel channel) {
  const auto index = static_cast<std::size_t>(ChannelIndex(channel));
  for (int input = 1; input <= 4; ++input) {
    const auto slot = static_cast<std::size_t>(input);
    const bool checked = InputChecked(panel_.State(), channel, input);
    if (checked == checked_[index][slot]) continue;
    checked_[index][slot] = checked;
    NotifyWinEvent(EVENT_OBJECT_STATECHANGE, inputs_[index][slot], OBJID_CLIENT, CHILDID_SELF);
  }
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
  // A disconnect mark decides whether the channel's lit input reads checked.
  if (item == DisconnectItem(Channel::A)) AnnounceCheckedStates(Channel::A);
  if (item == DisconnectItem(Channel::B)) AnnounceCheckedStates(Channel::B);
}

void MainWindow::PictureChanged(Channel channel, int input) {
  InvalidateRect(InputControl({channel, input}), nullptr, FALSE);
  AnnounceCheckedStates(channel);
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
