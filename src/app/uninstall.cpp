#include "app/uninstall.h"

#include <optional>
#include <string>

#include "app/program.h"
#include "settings/registry_access.h"
#include "ports/messages.h"
#include "domain/texts.h"

namespace selvix {

namespace {

std::string InFolder(const std::string& folder, const char* name) { return folder + "\\" + name; }

// Clears a read-only file's attributes, then deletes it; a failure is
// reported with the file's path and the mode goes on.
void DeleteReportingFailure(Program& program, const std::string& path) {
  if (program.system.FileAttributes(path) & kFileAttributeReadOnly) {
    program.system.ChangeFileAttributes(path, kFileAttributeArchive);
  }
  if (!program.system.RemoveFile(path)) {
    ShowMessage(program.dialogs, texts::kDeleteFailed + path);
  }
}

void RemoveAutostartValue(Program& program) {
  RegistryAccess run(program.registry, RegistryRoot::LocalMachine);
  run.OpenKey(texts::kRunKey, false);
  if (!run.ReadString(texts::kAppRegName).empty()) run.DeleteValue(texts::kAppRegName);
  run.CloseKey();
}

}  // namespace

void RunUninstall(Program& program) {
  // A folder that cannot be had, or whose path does not fit, leaves out the
  // steps that need it.
  const std::optional<std::string> windows = program.system.WindowsDirectory();
  const std::optional<std::string> system = program.system.SystemDirectory();
  const std::optional<std::string> desktop = program.system.DesktopDirectory();

  if (windows) DeleteReportingFailure(program, InFolder(*windows, texts::kServiceToolName));
  if (desktop) DeleteReportingFailure(program, InFolder(*desktop, texts::kShortcutName));

  program.registry.DeleteTree(RegistryRoot::CurrentUser, texts::kSettingsKey);
  RemoveAutostartValue(program);

  if (system && program.system.FileExists(InFolder(*system, texts::kUninstallerName))) {
    program.system.ShellOpen(InFolder(*system, texts::kUninstallerName),
                             InFolder(*system, texts::kUninstallerSettingsName));
  } else {
    ShowMessage(program.dialogs, texts::kUninstallerMissing);
  }
}

}  // namespace selvix
