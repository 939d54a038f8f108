#include "app/startup.h"

#include "app/instance_guard.h"
#include "app/program.h"
#include "app/uninstall.h"
#include "domain/names.h"
#include "domain/texts.h"
#include "ports/messages.h"
#include "settings/autostart.h"
#include "settings/settings_store.h"

namespace selvix {

std::vector<std::string> ArgumentsOf(const std::string& commandLine) {
  std::vector<std::string> words;
  std::size_t at = 0;
  const auto separates = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (at < commandLine.size()) {
    while (at < commandLine.size() && separates(commandLine[at])) ++at;
    if (at == commandLine.size()) break;
    std::string word;
    bool quoted = false;
    for (; at < commandLine.size() && (quoted || !separates(commandLine[at])); ++at) {
      if (commandLine[at] == '"') {
        quoted = !quoted;
      } else {
        word += commandLine[at];
      }
    }
    words.push_back(word);
  }
  // The first word is the program's name.
  if (!words.empty()) words.erase(words.begin());
  return words;
}

Mode ModeFromArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return Mode::Normal;
  if (arguments[0] == names::kArgAuto) return Mode::Auto;
  if (arguments[0] == names::kArgUninstall) return Mode::Uninstall;
  return Mode::Normal;
}

void Program::StartUp(Mode mode) {
  application.SetShowMainWindow(false);

  // A command run that works alone is waited for (a few seconds at most).
  if (ClaimInstance(system, Claimant::Start) != Claim::First) {
    dialogs.Show(BoxKind::Information, texts::kAppTitle, texts::kAlreadyRunning);
    EndStartUp();
    return;
  }

  if (mode == Mode::Uninstall) {
    RunUninstall(system, registry, dialogs);
    EndStartUp();
    return;
  }

  if (link.OpenSwitchLink() == OpenOutcome::Unprogrammed &&
      serviceTool.UnprogrammedControllerDialogue()) {
    EndStartUp();
    return;
  }

  autostart.ReadAutostartState();
  settings.LoadSettings();

  if (mode == Mode::Auto) {
    EndStartUp();
  } else {
    // From now on every change of the channels is stored as it happens.
    switching.Attach(keeper);
    presets.Load();
    application.SetShowMainWindow(true);
    remote.Start();
    remoteControl.Start();
  }
}

}  // namespace selvix
