#include "settings/tray_setting.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "ports/messages.h"
#include "ports/panel.h"
#include "settings/registry_access.h"

namespace selvix {

void TraySetting::Load() {
  bool on = false;
  auto key = registry_.OpenToRead(RegistryRoot::CurrentUser, names::kSettingsKey,
                                  RegistryView::Default);
  if (key) {
    const std::optional<RegistryValue> stored = key->Get(names::kValueTray);
    on = stored && stored->type == RegistryType::Dword && stored->size == 4 && stored->dword != 0;
  }
  Show(on);
}

void TraySetting::Toggle() {
  const bool on = !shown_;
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
