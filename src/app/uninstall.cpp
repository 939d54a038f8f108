#include "app/uninstall.h"

#include <optional>
#include <string>

#include "domain/names.h"
#include "domain/texts.h"
#include "ports/dialogs.h"
#include "ports/registry.h"
#include "ports/system.h"
#include "ports/messages.h"
#include "settings/registry_access.h"

namespace selvix {

namespace {

std::string InFolder(const std::string& folder, const char* name) { return folder + "\\" + name; }

// Clears a read-only file's attributes, then deletes it; a failure is
// reported with the file's path and the mode goes on.
void DeleteReportingFailure(System& system, Dialogs& dialogs, const std::string& path) {
  if (system.FileAttributes(path) & kFileAttributeReadOnly) {
    system.ChangeFileAttributes(path, kFileAttributeArchive);
  }
  if (!system.RemoveFile(path)) {
    ShowMessage(dialogs, texts::kDeleteFailed + path);
  }
}

// The Run value is machine-wide: without an administrator's rights its key
// does not open for writing, and a value that is there (as reading tells)
// cannot be deleted. That is reported as a file that cannot be deleted is,
// and the mode goes on.
void RemoveAutostartValue(Registry& registry, Dialogs& dialogs) {
  RegistryAccess run(registry, RegistryRoot::LocalMachine);
  bool removed = true;
  if (run.OpenKey(names::kRunKey, false)) {
    if (!run.ReadString(names::kAppRegName).empty()) {
      removed = run.DeleteValue(names::kAppRegName);
    }
  } else {
    RegistryAccess reading(registry, RegistryRoot::LocalMachine);
    removed = !reading.OpenKeyToRead(names::kRunKey) ||
              reading.ReadString(names::kAppRegName).empty();
  }
  run.CloseKey();
  if (!removed) {
    ShowMessage(dialogs, std::string(texts::kDeleteFailed) + names::kRunValuePath);
  }
}

// The folder that holds the driver's uninstaller, its settings file beside
// it. WOW64 shows this 32-bit program the 32-bit system folder in place of
// the system folder, where a 64-bit driver keeps its files: the native one is
// reached through the Windows folder's "Sysnative". There first, then in the
// system folder as the program is given it.
std::optional<std::string> UninstallerFolder(System& system,
                                             const std::optional<std::string>& windows,
                                             const std::optional<std::string>& systemFolder) {
  if (windows && system.RunsUnderWow64()) {
    const std::string native = InFolder(*windows, names::kNativeSystemFolderName);
    if (system.FileExists(InFolder(native, names::kUninstallerName))) return native;
  }
  if (systemFolder && system.FileExists(InFolder(*systemFolder, names::kUninstallerName))) {
    return systemFolder;
  }
  return std::nullopt;
}

}  // namespace

void RunUninstall(System& system, Registry& registry, Dialogs& dialogs) {
  // A folder that cannot be had, or whose path does not fit, leaves out the
  // steps that need it.
  const std::optional<std::string> windows = system.WindowsDirectory();
  const std::optional<std::string> systemFolder = system.SystemDirectory();
  const std::optional<std::string> desktop = system.DesktopDirectory();

  if (windows) DeleteReportingFailure(system, dialogs, InFolder(*windows, names::kServiceToolName));
  if (desktop) DeleteReportingFailure(system, dialogs, InFolder(*desktop, names::kShortcutName));

  registry.DeleteTree(RegistryRoot::CurrentUser, names::kSettingsKey);
  RemoveAutostartValue(registry, dialogs);

  // An uninstaller the shell cannot start is as good as missing.
  const std::optional<std::string> folder = UninstallerFolder(system, windows, systemFolder);
  if (!folder || !system.ShellOpen(InFolder(*folder, names::kUninstallerName),
                                           InFolder(*folder, names::kUninstallerSettingsName))) {
    ShowMessage(dialogs, texts::kUninstallerMissing);
  }
}

}  // namespace selvix
