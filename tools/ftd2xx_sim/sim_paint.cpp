#include "sim_paint.h"

#include <string>

namespace sim {

namespace {

// The layout at 96 dots per inch, scaled to the screen's.
constexpr int kWidth = 460;
constexpr int kHeight = 396;
constexpr int kMargin = 10;
constexpr int kPanelTop = 10;
constexpr int kPanelWidth = 215;
constexpr int kPanelHeight = 112;
constexpr int kPanelGap = 10;
constexpr int kLampSize = 36;
constexpr int kLampStep = 50;
constexpr int kLampTop = 34;
constexpr int kCableTop = 134;
constexpr int kLineStep = 20;
constexpr int kButtonTop = 198;
constexpr int kButtonHeight = 28;
constexpr int kButtonLeft[kButtonCount] = {10, 143, 270};
constexpr int kButtonWidth[kButtonCount] = {128, 122, 180};
constexpr int kHistoryTop = 240;
constexpr int kRowStep = 16;
constexpr int kColumns[] = {10, 100, 162, 190, 315};  // clock, delta, byte, B, A

int Scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }

struct Colors {
  COLORREF panel;
  COLORREF text;
  COLORREF lamp_off;
  COLORREF lamp_off_text;
};

constexpr COLORREF kLit = RGB(220, 30, 30);
constexpr COLORREF kLitText = RGB(255, 255, 255);
constexpr COLORREF kDim = RGB(110, 40, 40);
constexpr COLORREF kAlarm = RGB(200, 0, 0);

Colors ColorsOf(Panel panel) {
  switch (panel) {
    case Panel::kConnected:
      return Colors{RGB(252, 252, 252), RGB(0, 0, 0), RGB(215, 215, 215), RGB(90, 90, 90)};
    case Panel::kDisconnected:
      return Colors{RGB(38, 38, 38), RGB(200, 200, 200), RGB(70, 70, 70), RGB(150, 150, 150)};
    case Panel::kUnknown:
      break;
  }
  return Colors{RGB(228, 228, 228), RGB(100, 100, 100), RGB(205, 205, 205), RGB(120, 120, 120)};
}

std::wstring Wide(const std::string& utf8) {
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, &wide[0], length);
  return wide;
}

void Text(HDC dc, int x, int y, const std::string& text, COLORREF color) {
  const std::wstring wide = Wide(text);
  SetTextColor(dc, color);
  TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

void Fill(HDC dc, const RECT& area, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// Selects a font into a DC for as long as it lives.
class FontScope {
 public:
  FontScope(HDC dc, int dpi, bool bold) : dc_(dc) {
    font_ = CreateFontW(-MulDiv(9, dpi, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                        FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
    old_ = SelectObject(dc_, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  }
  ~FontScope() {
    SelectObject(dc_, old_);
    if (font_) DeleteObject(font_);
  }
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_;
};

void Lamp(HDC dc, const RECT& area, int number, sim::Lamp lamp, const Colors& colors, int dpi) {
  const COLORREF fill = lamp == sim::Lamp::kLit ? kLit : colors.lamp_off;
  const COLORREF edge = lamp == sim::Lamp::kOff ? colors.lamp_off_text : (lamp == sim::Lamp::kLit ? kLit : kDim);
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, Scaled(lamp == sim::Lamp::kDim ? 3 : 1, dpi), edge);
  HGDIOBJ old_brush = SelectObject(dc, brush);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  Ellipse(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
  DeleteObject(brush);

  const std::wstring digit = std::to_wstring(number);
  SetTextColor(dc, lamp == sim::Lamp::kLit ? kLitText : colors.lamp_off_text);
  RECT box = area;
  DrawTextW(dc, digit.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Channel(HDC dc, int left, const ChannelView& channel, int dpi) {
  const Colors colors = ColorsOf(channel.panel);
  const RECT panel = {left, Scaled(kPanelTop, dpi), left + Scaled(kPanelWidth, dpi),
                      Scaled(kPanelTop + kPanelHeight, dpi)};
  Fill(dc, panel, colors.panel);
  FrameRect(dc, &panel, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  {
    const FontScope bold(dc, dpi, true);
    Text(dc, left + Scaled(12, dpi), panel.top + Scaled(8, dpi), channel.caption, colors.text);
  }
  for (int i = 0; i < 4; ++i) {
    const int x = left + Scaled(14 + i * kLampStep, dpi);
    const int y = panel.top + Scaled(kLampTop, dpi);
    const RECT lamp = {x, y, x + Scaled(kLampSize, dpi), y + Scaled(kLampSize, dpi)};
    Lamp(dc, lamp, i + 1, channel.lamps[i], colors, dpi);
  }
  Text(dc, left + Scaled(12, dpi), panel.top + Scaled(84, dpi), channel.status, colors.text);
}

void History(HDC dc, const std::vector<HistoryRow>& rows, int dpi) {
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  {
    const FontScope bold(dc, dpi, true);
    Text(dc, Scaled(kMargin, dpi), Scaled(kHistoryTop, dpi),
         "Ostatnie bajty sterujące (najnowszy u góry)", text);
  }
  if (rows.empty()) {
    Text(dc, Scaled(kMargin, dpi), Scaled(kHistoryTop + kRowStep + 4, dpi), "(jeszcze żadnego)",
         GetSysColor(COLOR_GRAYTEXT));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int y = Scaled(kHistoryTop + 4 + kRowStep * static_cast<int>(i + 1), dpi);
    const std::string* cells[] = {&rows[i].clock, &rows[i].delta, &rows[i].byte, &rows[i].b,
                                  &rows[i].a};
    for (int c = 0; c < 5; ++c) Text(dc, Scaled(kColumns[c], dpi), y, *cells[c], text);
  }
}

}  // namespace

SIZE ClientSize(int dpi) { return SIZE{Scaled(kWidth, dpi), Scaled(kHeight, dpi)}; }

RECT ButtonRect(Button button, int dpi) {
  const int i = static_cast<int>(button);
  return RECT{Scaled(kButtonLeft[i], dpi), Scaled(kButtonTop, dpi),
              Scaled(kButtonLeft[i] + kButtonWidth[i], dpi), Scaled(kButtonTop + kButtonHeight, dpi)};
}

void PaintView(HDC dc, const RECT& client, const WindowView& view, int dpi) {
  Fill(dc, client, GetSysColor(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  const FontScope normal(dc, dpi, false);
  Channel(dc, Scaled(kMargin, dpi), view.channels[0], dpi);
  Channel(dc, Scaled(kMargin + kPanelWidth + kPanelGap, dpi), view.channels[1], dpi);

  const int x = Scaled(kMargin, dpi);
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  if (view.cable_pulled) {
    const FontScope bold(dc, dpi, true);
    Text(dc, x, Scaled(kCableTop, dpi), view.cable, kAlarm);
  } else {
    Text(dc, x, Scaled(kCableTop, dpi), view.cable, text);
  }
  Text(dc, x, Scaled(kCableTop + kLineStep, dpi), view.link, text);
  Text(dc, x, Scaled(kCableTop + 2 * kLineStep, dpi), view.failures, kAlarm);
  History(dc, view.history, dpi);
}

}  // namespace sim
