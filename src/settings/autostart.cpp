#include "settings/autostart.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "domain/vocabulary.h"
#include "ports/messages.h"
#include "ports/panel.h"
#include "ports/system.h"
#include "settings/registry_access.h"

namespace selvix {

namespace {

struct FormItem {
  CheckItem item;
  AutostartForm other;  // unmarked when this form is turned on
  const char* writeFailed;
  const char* deleteFailed;
};

const FormItem& ItemOf(AutostartForm form) {
  static const FormItem kItems[] = {
      {CheckItem::StartzWin, AutostartForm::Automatic, texts::kAutostartWriteFailed,
       texts::kAutostartDeleteFailed},
      {CheckItem::StartzWinAuto, AutostartForm::Plain, texts::kAutostartAutoWriteFailed,
       texts::kAutostartAutoDeleteFailed},
  };
  return kItems[static_cast<std::size_t>(form)];
}

}  // namespace

std::string AutostartCommand(const std::string& executablePath, AutostartForm form) {
  std::string command = "\"" + executablePath + "\"";
  if (form == AutostartForm::Automatic) command += std::string(" ") + names::kArgAuto;
  return command;
}

bool IsAutomaticForm(const std::string& data) {
  // The last four characters, or the whole data when it is shorter, equal
  // "auto" exactly when the data ends in "auto". It is plain ASCII, so the
  // last four bytes of the UTF-8 text are its last four characters.
  return data.ends_with(names::kArgAuto);
}

void Autostart::Mark(AutostartForm form, bool marked) {
  marked_[static_cast<std::size_t>(form)] = marked;
  panel_.SetChecked(ItemOf(form).item, marked);
}

void Autostart::ReadAutostartState() {
  RegistryAccess run(registry_, RegistryRoot::LocalMachine);
  bool plain = false;
  bool automatic = false;
  // Read rights suffice here, and a user without administrator rights has
  // no more than these on the machine-wide key.
  if (run.OpenKeyToRead(names::kRunKey) && run.ValueExists(names::kAppRegName)) {
    automatic = IsAutomaticForm(run.ReadTextTyped(names::kAppRegName));
    plain = !automatic;
  }
  Mark(AutostartForm::Automatic, automatic);
  Mark(AutostartForm::Plain, plain);
  run.CloseKey();
}

void Autostart::ToggleAutostart(AutostartForm form) {
  const bool turningOn = !Marked(form);
  Mark(form, turningOn);
  if (turningOn) Mark(ItemOf(form).other, false);

  RegistryAccess run(registry_, RegistryRoot::LocalMachine);
  if (!run.OpenKey(names::kRunKey, false)) {
    ShowMessage(dialogs_, turningOn ? ItemOf(form).writeFailed : ItemOf(form).deleteFailed);
    return;
  }
  if (turningOn) {
    run.WriteString(names::kAppRegName, AutostartCommand(system_.ExecutablePath(), form));
  } else if (run.ValueExists(names::kAppRegName)) {
    run.DeleteValue(names::kAppRegName);
  }
  run.CloseKey();
}

}  // namespace selvix
