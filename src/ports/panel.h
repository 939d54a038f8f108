// The switch panel as the core drives it: each channel's look (its box's
// caption and colour, its disconnect item's mark, its lit input), the other
// menu items' marks and the window position; and the application object's
// show-main-window flag and terminate request. The panel shows what the
// rules decide; no rule reads anything back from it but the position.
#pragma once

#include "domain/vocabulary.h"

namespace selvix {

class Panel {
 public:
  virtual ~Panel() = default;

  // Shows the channel's look, as the channels' state has it.
  virtual void ShowChannel(Channel channel, const ChannelLook& look) = 0;
  // The mark of an item that is not a channel's: a channel's disconnect
  // item goes with its look.
  virtual void SetChecked(CheckItem item, bool checked) = 0;
  // A menu item that may not be used (an organisation's policy sets it):
  // shown greyed.
  virtual void SetEnabled(CheckItem item, bool enabled) = 0;

  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual void SetLeft(int left) = 0;
  virtual void SetTop(int top) = 0;
};

// The window on screen, once the start-up has decided to show it. It draws
// what the panel's state holds: told of a change, it redraws that part from
// the state. While it exists, its place on screen is the panel's position.
class PanelView {
 public:
  virtual ~PanelView() = default;
  // The channel's look changed: its caption, colour or lit input.
  virtual void ChannelChanged(Channel channel) = 0;
  // The item's check mark or its greyed state changed.
  virtual void CheckChanged(CheckItem item) = 0;
  virtual int Left() const = 0;
  virtual int Top() const = 0;
  virtual void MoveTo(int left, int top) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void SetShowMainWindow(bool show) = 0;
  // Posts a quit request; the message loop ends when it meets it.
  virtual void RequestTerminate() = 0;
  // Opens the dialog of the global hotkeys (Ustawienia → "Skróty
  // klawiszowe…"), which stores and registers what the user sets.
  virtual void EditHotkeys() = 0;
  // Shows or removes the icon in the notification area.
  virtual void ShowTrayIcon(bool shown) = 0;
};

}  // namespace selvix
