#include "app/uninstall.h"

#include <optional>
#include <string>

#include "domain/names.h"
#include "domain/texts.h"
#include "form/program.h"
#include "ports/messages.h"
#include "settings/registry_access.h"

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

// The Run value is machine-wide: without an administrator's rights its key
// does not open for writing, and a value that is there (as reading tells)
// cannot be deleted. That is reported as a file that cannot be deleted is,
// and the mode goes on.
void RemoveAutostartValue(Program& program) {
  RegistryAccess run(program.registry, RegistryRoot::LocalMachine);
  bool removed = true;
  if (run.OpenKey(names::kRunKey, false)) {
    if (!run.ReadString(names::kAppRegName).empty()) {
      removed = run.DeleteValue(names::kAppRegName);
    }
  } else {
    RegistryAccess reading(program.registry, RegistryRoot::LocalMachine);
    removed = !reading.OpenKeyToRead(names::kRunKey) ||
              reading.ReadString(names::kAppRegName).empty();
  }
  run.CloseKey();
  if (!removed) {
    ShowMessage(program.dialogs, std::string(texts::kDeleteFailed) + names::kRunValuePath);
  }
}

// The folder that holds the driver's uninstaller, its settings file beside
// it. WOW64 shows this 32-bit program the 32-bit system folder in place of
// the system folder, where a 64-bit driver keeps its files: the native one is
// reached through the Windows folder's "Sysnative". There first, then in the
// system folder as the program is given it.
std::optional<std::string> UninstallerFolder(Program& program,
                                             const std::optional<std::string>& windows,
                                             const std::optional<std::string>& system) {
  if (windows && program.system.RunsUnderWow64()) {
    const std::string native = InFolder(*windows, names::kNativeSystemFolderName);
    if (program.system.FileExists(InFolder(native, names::kUninstallerName))) return native;
  }
  if (system && program.system.FileExists(InFolder(*system, names::kUninstallerName))) {
    return system;
  }
  return std::nullopt;
}

}  // namespace

void RunUninstall(Program& program) {
  // A folder that cannot be had, or whose path does not fit, leaves out the
  // steps that need it.
  const std::optional<std::string> windows = program.system.WindowsDirectory();
  const std::optional<std::string> system = program.system.SystemDirectory();
  const std::optional<std::string> desktop = program.system.DesktopDirectory();

  if (windows) DeleteReportingFailure(program, InFolder(*windows, names::kServiceToolName));
  if (desktop) DeleteReportingFailure(program, InFolder(*desktop, names::kShortcutName));

  program.registry.DeleteTree(RegistryRoot::CurrentUser, names::kSettingsKey);
  RemoveAutostartValue(program);

  // An uninstaller the shell cannot start is as good as missing.
  const std::optional<std::string> folder = UninstallerFolder(program, windows, system);
  if (!folder || !program.system.ShellOpen(InFolder(*folder, names::kUninstallerName),
                                           InFolder(*folder, names::kUninstallerSettingsName))) {
    ShowMessage(program.dialogs, texts::kUninstallerMissing);
  }
}

}  // namespace selvix
