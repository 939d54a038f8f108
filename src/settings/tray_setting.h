// Whether the window form shows an icon in the notification area: the check
// item "Ikona w zasobniku", stored per user as REG_DWORD "Zasobnik" (0 or 1,
// none meaning 0) at each toggle.
#pragma once

namespace selvix {

class Application;
class Dialogs;
class Panel;
class Registry;

class TraySetting {
 public:
  TraySetting(Registry& registry, Dialogs& dialogs, Panel& panel, Application& application)
      : registry_(registry), dialogs_(dialogs), panel_(panel), application_(application) {}

  // As the window opens: the stored choice marked and the icon shown when on.
  // A key or value that cannot be read counts as off.
  void Load();
  // The item turned and the icon with it; the new choice stored (its
  // message when the settings key does not open). A failed write escapes.
  void Toggle();
  bool Shown() const { return shown_; }

 private:
  void Show(bool shown);

  Registry& registry_;
  Dialogs& dialogs_;
  Panel& panel_;
  Application& application_;
  bool shown_ = false;
  bool byPolicy_ = false;  // an organisation's policy sets it: the item is greyed
};

}  // namespace selvix
