#include "win32/main_window.h"

#include <commctrl.h>

#include <string_view>

#include "app/program.h"
#include "domain/texts.h"
#include "panel/panel_state.h"
#include "ports/messages.h"
#include "win32/dpi.h"
#include "win32/messages.h"
#include "win32/resources/resource.h"
#include "win32/text.h"
#include "win32/window_placement.h"

namespace selvix::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// Single border, not resizable, minimise but no maximise.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The one more try at opening the switch after a device change it did not
// answer to: about a second later, once.
constexpr UINT_PTR kReopenTimer = 1;
constexpr UINT kReopenDelayMs = 1000;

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

}  // namespace

MainWindow::MainWindow(StatePanel& panel) : panel_(panel) {
  for (const Channel channel : {Channel::A, Channel::B}) {
    boxes_[static_cast<std::size_t>(channel)] =
        std::make_unique<ChannelBox>(panel_.State(), channel);
  }
}

MainWindow::~MainWindow() { Discard(); }

bool MainWindow::Create(HINSTANCE instance) {
  instance_ = instance;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  if (!InputButton::RegisterClass(instance)) return false;

  dpi_ = SystemDpi();
  CreateMenuBar();
  RECT frame =
      FrameAround(Scaled(layout::kClientWidth), Scaled(layout::kClientHeight), kWindowStyle, dpi_);
  // The stored position as it is, unless it lies off every screen.
  const PanelState& state = panel_.State();
  const ScreenRect place = PlacedOnAScreen(
      {state.left, state.top, state.left + frame.right - frame.left,
       state.top + frame.bottom - frame.top},
      WorkAreas());
  const WindowClass windowClass{
      .name = kClassName,
      .style = CS_DBLCLKS,
      .cursor = LoadCursorW(nullptr, IDC_ARROW),
      .icon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_SELVIX)),
      // The title bar's and the taskbar's small icon: the icon's own image of
      // that size, not the large one shrunk.
      .smallIcon = static_cast<HICON>(
          LoadImageW(instance, MAKEINTRESOURCEW(IDI_SELVIX), IMAGE_ICON,
                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED)),
      .background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
  };
  if (!CreateWindowOf(windowClass, instance, 0, Wide(texts::kAppTitle).c_str(), kWindowStyle,
                      {place.left, place.top, place.right, place.bottom}, nullptr, menu_)) {
    return false;
  }
  // Placed on a screen of another resolution than the system's: laid out at
  // that screen's.
  if (const int dpi = WindowDpi(Handle(), dpi_); dpi != dpi_) {
    dpi_ = dpi;
    frame = FrameAround(Scaled(layout::kClientWidth), Scaled(layout::kClientHeight),
                        kWindowStyle, dpi_);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CreateControls();
  usb_.Register(Handle());
  if (program_) program_->Names().Attach(*this);
  FillPresetsMenu();
  HideKeyboardCues();
  for (std::size_t item = 0; item < kCheckItemCount; ++item) {
    CheckChanged(static_cast<CheckItem>(item));
  }
  panel_.Attach(this);
  return true;
}

void MainWindow::Discard() {
  if (Handle()) DestroyWindow(Handle());
}

RECT MainWindow::ScaledRect(int left, int top, int width, int height) const {
  return {Scaled(left), Scaled(top), Scaled(left) + Scaled(width), Scaled(top) + Scaled(height)};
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
    if (std::string_view(top.name) == layout::kPresetsMenuName) presetsMenu_ = popup;
  }
}

// The "Presety" popup as the presets and the channels stand now.
void MainWindow::FillPresetsMenu() {
  if (!presetsMenu_ || !program_) return;
  while (GetMenuItemCount(presetsMenu_) > 0) DeleteMenu(presetsMenu_, 0, MF_BYPOSITION);
  for (const PresetMenuItem& item : program_->PresetMenu()) {
    if (item.text.empty()) {
      AppendMenuW(presetsMenu_, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuW(presetsMenu_, MF_STRING | (item.checked ? UINT{MF_CHECKED} : 0u),
                static_cast<UINT_PTR>(item.command), Wide(item.text).c_str());
  }
}

RECT MainWindow::BoxPlace(Channel channel) const {
  const layout::Rect& box = BoxOf(channel).rect;
  return ScaledRect(box.left, box.top, box.width, box.height);
}

// Placed in the window's design coordinates, over its box.
RECT MainWindow::InputPlace(PanelInput input) const {
  const layout::Rect& box = BoxOf(input.channel).rect;
  const layout::Place& place = layout::kInputPlaces[input.input];
  return ScaledRect(box.left + place.left, box.top + place.top, layout::kPictureSize,
                    layout::kPictureSize);
}

RECT MainWindow::CreditPlace() const {
  const layout::Rect& label = layout::kCreditLabel;
  return ScaledRect(label.left, label.top, label.width, label.height);
}

// The fonts and the input pictures at dpi_.
void MainWindow::MakeFontsAndPictures() {
  font_.Reset(CreateLayoutFont(Scaled(layout::kFontHeight)));
  creditFont_.Reset(CreateLayoutFont(Scaled(layout::kCreditFontHeight)));
  pictures_.Draw(Scaled(layout::kButtonSize));
}

// The two boxes, the credit line, and one control per input over its box,
// with the id of its top-layer picture.
void MainWindow::CreateControls() {
  MakeFontsAndPictures();
  for (const layout::GroupBox& box : layout::kGroupBoxes) {
    Box(box.channel).Create(Handle(), instance_, BoxPlace(box.channel), font_.get(), dpi_);
  }

  const RECT credit = CreditPlace();
  credit_ = CreateWindowExW(0, L"STATIC", Wide(texts::kCredit).c_str(),
                            WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, credit.left,
                            credit.top, credit.right - credit.left, credit.bottom - credit.top,
                            Handle(), nullptr, instance_, nullptr);
  SendMessageW(credit_, WM_SETFONT, reinterpret_cast<WPARAM>(creditFont_.get()), FALSE);

  for (const layout::Picture& picture : layout::kPictures) {
    if (picture.layer != layout::Layer::Unlit) continue;
    const PanelInput input{picture.channel, picture.input};
    InputButtonOwner& owner = *this;
    auto button = std::make_unique<InputButton>(input, panel_.State(), owner);
    button->Create(Handle(), instance_, picture.id, InputPlace(input), pictures_.Unlit(input.input),
                   pictures_.Lit(input.input), dpi_);
    inputs_.push_back(std::move(button));
  }
}

// The window moved to a screen of another resolution, or the screen's
// changed: fonts, boxes, pictures and the focus rectangle at the new one,
// the window at the rectangle Windows suggests.
void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi > 0 && dpi != dpi_) {
    dpi_ = dpi;
    // The old fonts stay alive until every control has the new ones.
    Font oldFont = std::move(font_);
    Font oldCreditFont = std::move(creditFont_);
    MakeFontsAndPictures();
    for (const Channel channel : {Channel::A, Channel::B}) {
      Box(channel).Place(BoxPlace(channel), font_.get(), dpi_);
    }
    const RECT credit = CreditPlace();
    SendMessageW(credit_, WM_SETFONT, reinterpret_cast<WPARAM>(creditFont_.get()), FALSE);
    SetWindowPos(credit_, nullptr, credit.left, credit.top, credit.right - credit.left,
                 credit.bottom - credit.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const std::unique_ptr<InputButton>& button : inputs_) {
      const PanelInput input = button->Input();
      button->Place(InputPlace(input), pictures_.Unlit(input.input), pictures_.Lit(input.input),
                    dpi_);
    }
  }
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

InputButton* MainWindow::Button(PanelInput input) const {
  for (const std::unique_ptr<InputButton>& button : inputs_) {
    if (button->Input() == input) return button.get();
  }
  return nullptr;
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC:
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_UPDATEUISTATE:
      OnUpdateUiState(LOWORD(wParam), HIWORD(wParam));
      return DefWindowProcW(Handle(), message, wParam, lParam);
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      // A high-contrast theme turned on or off: frames and focus follow.
      RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      return DefWindowProcW(Handle(), message, wParam, lParam);
    case WM_DPICHANGED:
      if (lParam) OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SIZE:
      OnSize(wParam);
      return DefWindowProcW(Handle(), message, wParam, lParam);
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
    case WM_TIMER:
      if (wParam == kReopenTimer) {
        OnReopenTimer();
        return 0;
      }
      return DefWindowProcW(Handle(), message, wParam, lParam);
    case kPresetsChanged:
      FillPresetsMenu();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      return DefWindowProcW(Handle(), message, wParam, lParam);
  }
}

// A failure that escaped a handler shows in the error box; a device change
// is answered as it always is.
LRESULT MainWindow::OnFailure(UINT message, const char* what) {
  ShowFailure(what);
  return message == WM_DEVICECHANGE ? TRUE : 0;
}

void MainWindow::ShowFailure(const char* what) {
  if (program_) ShowErrorBox(program_->Boxes(), what);
}

void MainWindow::OnCommand(int id) {
  if (program_) program_->MenuCommand(id);
  FillPresetsMenu();  // a preset saved or removed
}

// One tooltip for the inputs, each showing its input's name, asked for as
// it shows (so a name changed by a remote client shows at once).
void MainWindow::CreateTooltips() {
  tooltips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                              instance_, nullptr);
  if (!tooltips_) return;
  for (const std::unique_ptr<InputButton>& button : inputs_) {
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(button->Handle());
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.code != TTN_GETDISPINFOW || header.hwndFrom != tooltips_) return 0;
  auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
  for (const std::unique_ptr<InputButton>& button : inputs_) {
    if (reinterpret_cast<UINT_PTR>(button->Handle()) != header.idFrom) continue;
    tipText_ = Description(button->Input());
    info.lpszText = tipText_.data();
  }
  return 0;
}

// The input's context menu: "Zmień nazwę…", which asks for the input's name
// (the same on both channels).
void MainWindow::ShowContextMenu(PanelInput input, POINT at) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  constexpr UINT kRename = 1;
  AppendMenuW(menu, MF_STRING, kRename, Wide(texts::kMenuRename).c_str());
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                     at.y, 0, Handle(), nullptr);
  DestroyMenu(menu);
  if (chosen == static_cast<BOOL>(kRename) && program_) program_->RenameInputClick(input.input);
}

std::wstring MainWindow::Description(PanelInput input) const {
  return program_ ? Wide(program_->Names().InputName(input.input)) : std::wstring();
}

// A name changed: screen readers hear that the inputs' descriptions did.
void MainWindow::NamesChanged() {
  for (const std::unique_ptr<InputButton>& button : inputs_) {
    if (button->Handle()) {
      NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, button->Handle(), OBJID_CLIENT, CHILDID_SELF);
    }
  }
}

// The focus goes on to the input that had it, or to the first tab stop.
void MainWindow::OnSetFocus() {
  InputButton* target = focused_ ? focused_ : Button(FirstTabStop(panel_.State()));
  if (target) SetFocus(target->Handle());
}

// With the icon in the notification area, a minimised window hides there;
// the icon shows it again.
void MainWindow::OnSize(WPARAM kind) {
  if (kind == SIZE_MINIMIZED && program_ && program_->Tray().Shown()) ShowWindow(Handle(), SW_HIDE);
}

// The close handler saves; when saving fails the window stays open.
void MainWindow::OnClose() {
  if (!program_) return;
  program_->koniec();
  Discard();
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
    program_->SessionEnds();
  } catch (...) {
    // Whatever failed leaves the older values.
  }
  if (closeApp) Discard();
}

// A device came or went, or the device tree changed: the switch may be
// among them. When it did not answer, once more a second later (the driver
// may not have been ready for it yet).
void MainWindow::OnDeviceChange(WPARAM event) {
  if (!MayConcernTheSwitch(event) || !program_) return;
  if (program_->DeviceChanged()) SetTimer(Handle(), kReopenTimer, kReopenDelayMs, nullptr);
}

void MainWindow::OnReopenTimer() {
  KillTimer(Handle(), kReopenTimer);
  if (program_) program_->DeviceChanged();
}

// The panel keeps the window's last position; the run ends.
void MainWindow::OnDestroy() {
  KillTimer(Handle(), kReopenTimer);
  usb_.Unregister();
  panel_.Attach(nullptr);
  PostQuitMessage(0);
}

LRESULT MainWindow::OnControlColour(HDC dc, HWND control) {
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  if (control == credit_) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Tab and Shift+Tab go to the other channel, the arrows within the channel.
void MainWindow::MoveFocus(PanelInput from, std::optional<Arrow> arrow) {
  const PanelInput target = arrow ? PanelInput{from.channel, ArrowTarget(from.input, *arrow)}
                                  : NextTabStop(panel_.State(), from.channel);
  if (InputButton* button = Button(target)) SetFocus(button->Handle());
}

// A click, Space, Enter or a screen reader's default action: the input's
// handler, where the picture it shows carries one.
void MainWindow::Select(PanelInput input) {
  if (!SelectionRunsHandler(panel_.State(), input.channel, input.input) || !program_) return;
  program_->InputClick(input.channel, input.input);
}

// No focus rectangle until the keyboard is used in the window. The window
// keeps that itself as well as telling the system: where the system shows
// keyboard cues always (Wine does by default) it keeps no hidden state, and
// a mouse user must still see no focus rectangle.
void MainWindow::HideKeyboardCues() {
  keyboardCues_ = false;
  SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

void MainWindow::ShowKeyboardCues() {
  SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  OnUpdateUiState(UIS_CLEAR, UISF_HIDEFOCUS);
}

// The system's word that the keyboard was used (Alt, for one) or that focus
// cues go again.
void MainWindow::OnUpdateUiState(WORD action, WORD flags) {
  if ((flags & UISF_HIDEFOCUS) == 0 || (action != UIS_SET && action != UIS_CLEAR)) return;
  const bool shown = action == UIS_CLEAR;
  if (shown == keyboardCues_) return;
  keyboardCues_ = shown;
  if (focused_) focused_->CuesChanged();
}

void MainWindow::ChannelChanged(Channel channel) {
  Box(channel).CaptionChanged();
  for (int input = 1; input <= 4; ++input) {
    if (InputButton* button = Button({channel, input})) button->Redraw();
  }
  AnnounceCheckedStates(channel);
  FillPresetsMenu();  // the preset that matches
}

void MainWindow::CheckChanged(CheckItem item) {
  const auto command = static_cast<UINT>(layout::CommandOf(item));
  CheckMenuItem(menu_, command,
                static_cast<UINT>(MF_BYCOMMAND |
                                  (panel_.State().IsChecked(item) ? MF_CHECKED : MF_UNCHECKED)));
  EnableMenuItem(menu_, command,
                 static_cast<UINT>(MF_BYCOMMAND |
                                   (panel_.State().IsEnabled(item) ? MF_ENABLED : MF_GRAYED)));
  // A disconnect mark decides whether the channel's lit input reads checked.
  if (item == DisconnectItem(Channel::A)) AnnounceCheckedStates(Channel::A);
  if (item == DisconnectItem(Channel::B)) AnnounceCheckedStates(Channel::B);
}

// Screen readers hear of each input whose checked state changed.
void MainWindow::AnnounceCheckedStates(Channel channel) {
  for (int input = 1; input <= 4; ++input) {
    if (InputButton* button = Button({channel, input})) button->AnnounceCheckedState();
  }
}

int MainWindow::Left() const { return NormalRect(Handle()).left; }
int MainWindow::Top() const { return NormalRect(Handle()).top; }

void MainWindow::MoveTo(int left, int top) {
  SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace selvix::win32
