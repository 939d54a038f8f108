// Operating-system services: named mutexes, folders, whether WOW64 runs
// the program, files, the shell and the blocking pause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvix {

// Folder paths are fetched into buffers of this many characters, the
// terminating zero included; a folder whose path does not fit is not had.
constexpr std::size_t kFolderBufferChars = 144;

constexpr std::uint32_t kFileAttributeReadOnly = 0x01;
constexpr std::uint32_t kFileAttributeArchive = 0x20;
constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// What taking a named mutex came to.
enum class MutexTaking {
  // This process holds it: it was new, or no process held it any more (one
  // whose holder ended without letting go included).
  Taken,
  HeldElsewhere,  // another process holds it, and did not let go in the wait given
  // It exists but may not be opened: a copy under another token (the
  // elevated copy, another account's "Run as") created it, in the same log-on.
  AccessDenied,
  Failed,  // any other failure
};

// Whom a file's or folder's security names: the machine's administrators
// (the group, the system account, Windows' installer service), the groups of
// ordinary users, and anyone else (one account, a group of its own).
enum class Trustee {
  Administrators,
  LocalSystem,
  TrustedInstaller,
  Users,
  AuthenticatedUsers,
  Everyone,
  Interactive,
  Other,
};

// Who may change a file or folder, as its security says.
struct ObjectRights {
  bool read = false;  // its owner and access list could be read
  Trustee owner = Trustee::Other;
  // Those given a right to change it (write, add or delete files, change
  // its rights or owner) by an entry that applies to it; no access list at
  // all gives Everyone every right.
  std::vector<Trustee> writers;
};

// The folder of the running program's file, and the file itself.
struct ProgramPlace {
  // The folder lies below the system's Program Files folder, where only
  // administrators may create folders.
  bool underProgramFiles = false;
  ObjectRights folder;
  ObjectRights file;
};

class System {
 public:
  virtual ~System() = default;

  // Takes the named mutex for this process, waiting at most `waitMs` while
  // another process holds it; this process holds it until ReleaseMutex or
  // its end (app/instance_guard.h reads the answer). The mutex stays open
  // for the run whatever the answer, unless released.
  virtual MutexTaking TakeMutex(const std::string& name, unsigned waitMs) = 0;
  // Lets go of a mutex this process took, and closes it.
  virtual void ReleaseMutex(const std::string& name) = 0;

  // Each is empty when the folder cannot be had or its path does not fit
  // in kFolderBufferChars.
  virtual std::optional<std::string> WindowsDirectory() = 0;
  virtual std::optional<std::string> SystemDirectory() = 0;
  virtual std::optional<std::string> DesktopDirectory() = 0;

  // True when this 32-bit program runs on 64-bit Windows (WOW64): the system
  // folder it is given is then the 32-bit one, and its view of
  // HKEY_LOCAL_MACHINE\Software the 32-bit one.
  virtual bool RunsUnderWow64() = 0;

  virtual bool FileExists(const std::string& path) = 0;
  virtual std::uint32_t FileAttributes(const std::string& path) = 0;
  virtual bool ChangeFileAttributes(const std::string& path, std::uint32_t attributes) = 0;
  virtual bool RemoveFile(const std::string& path) = 0;

  // Starts `file` with the shell's "open" verb, the main window as owner,
  // no working directory, shown normally; the start is complete when it
  // returns, so the program may end at once. Does not wait for the started
  // program. False when the shell could not start it.
  virtual bool ShellOpen(const std::string& file, const std::string& parameters) = 0;

  // The full path of the running program's executable file.
  virtual std::string ExecutablePath() = 0;
  // Where that file lies, and who may change it and its folder.
  virtual ProgramPlace ExecutablePlace() = 0;

  virtual void Sleep(unsigned milliseconds) = 0;

  // What tells this machine from others, the same at every start (Windows'
  // machine GUID); empty when it cannot be read.
  virtual std::string MachineIdentity() = 0;
  // The computer's name as Windows shows it ("SALA-101"); empty when it
  // cannot be had.
  virtual std::string ComputerName() = 0;
};

}  // namespace selvix
