#include "settings/tray_setting.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "ports/messages.h"
#include "ports/panel.h"
#include "settings/registry_access.h"
#include "settings/setting_sources.h"

namespace selvix {

// A policy wins and greys the item (one that is not a number hides the
// icon); then the user's own value; then the machine's default.
void TraySetting::Load() {
  const SettingSources::Counted counted = SettingSources(registry_).CountedDword(
      names::kValueTray, [](std::int32_t) { return true; }, 0);
  byPolicy_ = counted.byPolicy;
  Show(counted.value.value_or(0) != 0);
  if (byPolicy_) panel_.SetEnabled(CheckItem::Zasobnik, false);
}

void TraySetting::Toggle() {
  if (byPolicy_) return;
  const bool on = !shown_;
  // Shown before the store, so the item and the icon keep the new state even when the key does not
  // open or the write throws.
  Show(on);
  RegistryAccess settings(registry_, RegistryRoot::CurrentUser);
  if (!settings.OpenKey(names::kSettingsKey, true)) {
    ShowMessage(dialogs_, texts::kTrayStoreFailed);
    return;
  }
  settings.WriteBool(names::kValueTray, on);
  settings.CloseKey();
}

void TraySetting::Show(bool shown) {
  shown_ = shown;
  panel_.SetChecked(CheckItem::Zasobnik, shown);
  application_.ShowTrayIcon(shown);
}

}  // namespace selvix
