#include "settings/autostart.h"

#include <algorithm>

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

StartupApproval StartupApprovalOf(bool underWow64) {
  const std::string key = std::string(names::kStartupApprovedKey) + "\\";
  if (underWow64) return {key + names::kStartupApprovedRun32, RegistryView::Wide64};
  return {key + names::kStartupApprovedRun, RegistryView::Default};
}

bool MarksDisabled(const std::optional<std::vector<std::uint8_t>>& data) {
  return data && !data->empty() && (data->front() & 1) != 0;
}

namespace {

bool IsAdministration(Trustee trustee) {
  return trustee == Trustee::Administrators || trustee == Trustee::LocalSystem ||
         trustee == Trustee::TrustedInstaller;
}

bool OnlyAdministratorsMayChange(const ObjectRights& rights) {
  // An owner may always change the object's rights.
  return rights.read && IsAdministration(rights.owner) &&
         std::all_of(rights.writers.begin(), rights.writers.end(), IsAdministration);
}

}  // namespace

bool MayStartWithWindows(const ProgramPlace& place) {
  return place.underProgramFiles ||
         (OnlyAdministratorsMayChange(place.folder) && OnlyAdministratorsMayChange(place.file));
}

bool Autostart::DisabledByWindows(const StartupApproval& approval) {
  RegistryAccess approved(registry_, RegistryRoot::LocalMachine, approval.view);
  const bool disabled =
      approved.OpenKeyToRead(approval.path) && MarksDisabled(approved.ReadBinary(names::kAppRegName));
  approved.CloseKey();
  return disabled;
}

bool Autostart::ClearDisabledMark() {
  const StartupApproval approval = StartupApprovalOf(system_.RunsUnderWow64());
  if (!DisabledByWindows(approval)) return true;
  // Windows counts an entry without a mark as turned on.
  RegistryAccess approved(registry_, RegistryRoot::LocalMachine, approval.view);
  const bool cleared =
      approved.OpenKey(approval.path, false) && approved.DeleteValue(names::kAppRegName);
  approved.CloseKey();
  return cleared;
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
  if ((plain || automatic) && DisabledByWindows(StartupApprovalOf(system_.RunsUnderWow64()))) {
    plain = automatic = false;
  }
  Mark(AutostartForm::Automatic, automatic);
  Mark(AutostartForm::Plain, plain);
  run.CloseKey();
}

void Autostart::ToggleAutostart(AutostartForm form) {
  const bool turningOn = !Marked(form);
  if (turningOn && !MayStartWithWindows(system_.ExecutablePlace())) {
    ShowMessage(dialogs_, texts::kAutostartUnsafeFolder);
    return;
  }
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
  // A value Windows keeps turned off would not start the program: the start
  // with Windows is then not saved, as when the value cannot be written.
  if (turningOn && !ClearDisabledMark()) ShowMessage(dialogs_, ItemOf(form).writeFailed);
}

}  // namespace selvix
