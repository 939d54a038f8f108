// The main window's description: sizes, places, captions and the menu tree,
// in pixels at the design resolution of 120 pixels per inch. The Win32 window
// is built from these tables and nothing else.
#pragma once

#include "domain/texts.h"
#include "domain/vocabulary.h"
#include "panel/button_art.h"

namespace selvix::layout {

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

inline constexpr int kDesignDpi = 120;

// A length designed at 120 pixels per inch, at `dpi`: kept as it is at lower
// resolutions (nothing shrinks below its design), grown with higher ones,
// rounded to the nearest pixel.
constexpr int Scaled(int designPixels, int dpi) {
  const int scale = dpi > kDesignDpi ? dpi : kDesignDpi;
  const long long product = static_cast<long long>(designPixels) * scale;
  const long long half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi
                                       : -((-product + half) / kDesignDpi));
}

inline constexpr int kClientWidth = 400;
inline constexpr int kClientHeight = 218;
// Where the window stands when no settings could be loaded.
inline constexpr int kInitialLeft = 483;
inline constexpr int kInitialTop = 388;

inline constexpr const char* kFontName = "MS Sans Serif";
inline constexpr int kFontHeight = 13;
inline constexpr int kCreditFontHeight = 15;

// The two group boxes: channel B on the left, channel A on the right.
struct GroupBox {
  const char* name;
  Channel channel;
  Rect rect;
};
inline constexpr GroupBox kGroupBoxes[] = {
    {"GroupBox1", Channel::B, {16, 16, 177, 177}},
    {"GroupBox2", Channel::A, {208, 16, 177, 177}},
};

// The credit line (texts::kCredit) below channel B's box.
inline constexpr Rect kCreditLabel = {17, 197, 72, 16};

// The places of the four inputs in a box, relative to the box. Each input's
// button picture is drawn centred in its place, kButtonSize square at the
// design resolution and grown with the place above it.
inline constexpr int kPictureSize = 57;
inline constexpr int kButtonSize = art::kDesignSize;
struct Place {
  int left;
  int top;
};
inline constexpr Place kInputPlaces[5] = {
    {0, 0},      // unused
    {104, 104},  // input 1: bottom right
    {104, 24},   // input 2: top right
    {16, 104},   // input 3: bottom left
    {16, 24},    // input 4: top left
};

enum class Layer { Lit, Unlit };

// The sixteen pictures: per input a lit (lower-layer) and an unlit (top-layer)
// one. The window draws each input as one control, with the id of its unlit
// picture, showing the lit picture while the top-layer picture is hidden.
// `clickable` pictures run the input handler of their channel and input.
struct Picture {
  const char* name;
  int id;
  Channel channel;
  int input;
  Layer layer;
  bool clickable;
};
inline constexpr Picture kPictures[] = {
    {"Image21", 1021, Channel::A, 1, Layer::Lit, true},
    {"Image22", 1022, Channel::A, 2, Layer::Lit, true},
    {"Image24", 1024, Channel::A, 3, Layer::Lit, true},
    {"Image23", 1023, Channel::A, 4, Layer::Lit, true},
    {"Image1", 1001, Channel::B, 1, Layer::Lit, false},
    {"Image2", 1002, Channel::B, 2, Layer::Lit, false},
    {"Image3", 1003, Channel::B, 3, Layer::Lit, false},
    {"Image4", 1004, Channel::B, 4, Layer::Lit, false},
    {"Image12", 1012, Channel::A, 1, Layer::Unlit, true},
    {"Image10", 1010, Channel::A, 2, Layer::Unlit, true},
    {"Image11", 1011, Channel::A, 3, Layer::Unlit, true},
    {"Image9", 1009, Channel::A, 4, Layer::Unlit, true},
    {"Image20", 1020, Channel::B, 1, Layer::Unlit, true},
    {"Image18", 1018, Channel::B, 2, Layer::Unlit, true},
    {"Image19", 1019, Channel::B, 3, Layer::Unlit, true},
    {"Image17", 1017, Channel::B, 4, Layer::Unlit, true},
};

// Menu commands.
enum Command : int {
  kStartzWin = 101,
  kStartzWinAuto = 102,
  kRozA = 201,
  kRozB = 202,
  kWyg = 203,
  kRazem = 204,
  kSkroty = 205,
  kZasobnik = 206,
  kRemoteControl = 207,
  kProgramEEPRMa1 = 301,
};

struct MenuItem {
  const char* name;
  const char* caption;
  int command;
};
inline constexpr const char* kPresetsMenuName = "Presety";

struct Menu {
  const char* name;
  const char* caption;
  MenuItem items[7];
};
inline constexpr Menu kMenu[] = {
    {"Ustawienia1",
     texts::kMenuStart,
     {{"StartzWin", texts::kMenuStartzWin, kStartzWin},
      {"StartzWinAuto", texts::kMenuStartzWinAuto, kStartzWinAuto}}},
    {"Par_kanal",
     texts::kMenuSettings,
     {{"RozA", texts::kMenuRozA, kRozA},
      {"RozB", texts::kMenuRozB, kRozB},
      {"wyg", texts::kMenuWyg, kWyg},
      {"razem", texts::kMenuRazem, kRazem},
      {"Skroty", texts::kMenuHotkeys, kSkroty},
      {"Zasobnik", texts::kMenuTray, kZasobnik},
      {"Zdalne", texts::kMenuRemote, kRemoteControl}}},
    // Its items are the presets' (settings/presets.h), built as they stand.
    {kPresetsMenuName, texts::kMenuPresets, {}},
    {"Narzdziaserwisowe1",
     texts::kMenuService,
     {{"ProgramEEPRMa1", texts::kMenuMProg, kProgramEEPRMa1}}},
};

inline constexpr int CommandOf(CheckItem item) {
  switch (item) {
    case CheckItem::StartzWin: return kStartzWin;
    case CheckItem::StartzWinAuto: return kStartzWinAuto;
    case CheckItem::RozA: return kRozA;
    case CheckItem::RozB: return kRozB;
    case CheckItem::wyg: return kWyg;
    case CheckItem::razem: return kRazem;
    case CheckItem::Zasobnik: return kZasobnik;
  }
  return 0;
}

}  // namespace selvix::layout
