#include "app/startup.h"

#include "app/instance_guard.h"
#include "app/service_tool.h"
#include "app/uninstall.h"
#include "domain/names.h"
#include "domain/texts.h"
#include "form/program.h"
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

namespace {

// Ending the start-up: the quit request is queued, the show-main-window flag
// stays clear, and the caller returns at once.
void EndStartUp(Program& program) { program.application.RequestTerminate(); }

}  // namespace

void StartUp(Program& program, Mode mode) {
  program.application.SetShowMainWindow(false);

  // A command run that works alone is waited for (a few seconds at most).
  if (ClaimInstance(program.system, Claimant::Start) != Claim::First) {
    program.dialogs.Show(BoxKind::Information, texts::kAppTitle, texts::kAlreadyRunning);
    EndStartUp(program);
    return;
  }

  if (mode == Mode::Uninstall) {
    RunUninstall(program);
    EndStartUp(program);
    return;
  }

  if (program.link.OpenSwitchLink() == OpenOutcome::Unprogrammed &&
      UnprogrammedControllerDialogue(program)) {
    EndStartUp(program);
    return;
  }

  program.autostart.ReadAutostartState();
  program.settings.LoadSettings();

  if (mode == Mode::Auto) {
    EndStartUp(program);
  } else {
    // From now on every change of the channels is stored as it happens.
    program.switching.Attach(program.keeper);
    program.application.SetShowMainWindow(true);
    program.remote.Start();
  }
}

}  // namespace selvix
