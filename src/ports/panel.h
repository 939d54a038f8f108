// The switch panel as the core drives it: group-box captions, menu check
// marks, the top-layer (unlit) pictures and the window position; and the
// application object's show-main-window flag and terminate request. The panel
// shows what the rules decide; no rule reads a mark back from it.
#pragma once

#include <string>

#include "domain/vocabulary.h"

namespace selvix {

class Panel {
 public:
  virtual ~Panel() = default;

  virtual void SetBoxCaption(Channel channel, const std::string& caption,
                             CaptionColour colour) = 0;
  virtual void SetChecked(CheckItem item, bool checked) = 0;
  // A menu item that may not be used (an organisation's policy sets it):
  // shown greyed.
  virtual void SetEnabled(CheckItem item, bool enabled) = 0;
  // Input 1-4. Hiding an input's top-layer picture lets its lit picture show.
  virtual void SetTopPictureVisible(Channel channel, int input, bool visible) = 0;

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
  virtual void CaptionChanged(Channel channel) = 0;
  // The item's check mark or its greyed state changed.
  virtual void CheckChanged(CheckItem item) = 0;
  virtual void PictureChanged(Channel channel, int input) = 0;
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
