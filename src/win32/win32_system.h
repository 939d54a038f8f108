#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "ports/dialogs.h"
#include "ports/system.h"
#include "win32/owner_window.h"

namespace selvix::win32 {

class Win32System : public System {
 public:
  // `owner` owns what the shell starts.
  explicit Win32System(const OwnerWindow& owner) : owner_(owner) {}

  MutexTaking TakeMutex(const std::string& name, unsigned waitMs) override;
  void ReleaseMutex(const std::string& name) override;
  std::optional<std::string> WindowsDirectory() override;
  std::optional<std::string> SystemDirectory() override;
  std::optional<std::string> DesktopDirectory() override;
  bool RunsUnderWow64() override;
  bool FileExists(const std::string& path) override;
  std::uint32_t FileAttributes(const std::string& path) override;
  bool ChangeFileAttributes(const std::string& path, std::uint32_t attributes) override;
  bool RemoveFile(const std::string& path) override;
  bool ShellOpen(const std::string& file, const std::string& parameters) override;
  std::string ExecutablePath() override;
  ProgramPlace ExecutablePlace() override;
  void Sleep(unsigned milliseconds) override;
  std::string MachineIdentity() override;
  std::string ComputerName() override;

 private:
  const OwnerWindow& owner_;
  // The named mutexes opened, by name, kept for the run unless released.
  std::map<std::string, HANDLE> mutexes_;
};

// Boxes are owned by the main window while it is there; before the window is
// shown (the start-up, auto and uninstall mode) they have no owner, so each
// has its own taskbar button and cannot sink behind other windows.
class Win32Dialogs : public Dialogs {
 public:
  explicit Win32Dialogs(const OwnerWindow& owner) : owner_(owner) {}
  bool Show(BoxKind kind, const std::string& caption, const std::string& text) override;
  // remote_dialog.cpp
  void EditRemoteSettings(const RemoteSettings& current, const RemoteFixed& fixed,
                          const std::string& state, const ApplyRemoteSettings& apply) override;
  std::optional<std::string> AskName(const std::string& title, const std::string& prompt,
                                     const std::string& current) override;
  // preset_dialog.cpp
  void ChoosePreset(const PresetChoice& choice, const ConfirmPreset& confirm) override;

 private:
  const OwnerWindow& owner_;
};

}  // namespace selvix::win32
