#include "settings/autostart.h"

#include "app/program.h"
#include "settings/registry_access.h"
#include "ports/messages.h"
#include "domain/texts.h"

namespace selvix {

const AutostartForm kPlainAutostart{CheckItem::StartzWin, CheckItem::StartzWinAuto, false,
                                    texts::kAutostartWriteFailed, texts::kAutostartDeleteFailed};
const AutostartForm kAutomaticAutostart{CheckItem::StartzWinAuto, CheckItem::StartzWin, true,
                                        texts::kAutostartAutoWriteFailed,
                                        texts::kAutostartAutoDeleteFailed};

std::string AutostartCommand(const std::string& executablePath, bool automatic) {
  std::string command = "\"" + executablePath + "\"";
  if (automatic) command += std::string(" ") + texts::kArgAuto;
  return command;
}

bool IsAutomaticForm(const std::string& data) {
  // "auto" is plain ASCII, so comparing the last four bytes of the UTF-8 text
  // is comparing its last four characters.
  const std::string tail = data.size() < 4 ? data : data.substr(data.size() - 4);
  return tail == texts::kArgAuto;
}

void ReadAutostartState(Program& program) {
  RegistryAccess run(program.registry, RegistryRoot::LocalMachine);
  bool plain = false;
  bool automatic = false;
  // Read rights suffice here, and a user without administrator rights has
  // no more than these on the machine-wide key.
  if (run.OpenKeyToRead(texts::kRunKey) && run.ValueExists(texts::kAppRegName)) {
    automatic = IsAutomaticForm(run.ReadTextTyped(texts::kAppRegName));
    plain = !automatic;
  }
  program.panel.SetChecked(CheckItem::StartzWinAuto, automatic);
  program.panel.SetChecked(CheckItem::StartzWin, plain);
  run.CloseKey();
}

void ToggleAutostart(Program& program, const AutostartForm& form) {
  const bool turningOn = !program.panel.IsChecked(form.item);
  program.panel.SetChecked(form.item, turningOn);
  if (turningOn) program.panel.SetChecked(form.other, false);

  RegistryAccess run(program.registry, RegistryRoot::LocalMachine);
  if (!run.OpenKey(texts::kRunKey, false)) {
    ShowMessage(program.dialogs, turningOn ? form.writeFailed : form.deleteFailed);
    return;
  }
  if (turningOn) {
    run.WriteString(texts::kAppRegName,
                    AutostartCommand(program.system.ExecutablePath(), form.automatic));
  } else if (run.ValueExists(texts::kAppRegName)) {
    run.DeleteValue(texts::kAppRegName);
  }
  run.CloseKey();
}

}  // namespace selvix
