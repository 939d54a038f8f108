// The named section (file mapping) of the Windows session in which the copy
// with its window publishes the key a command handed to it must carry
// (app/command_key.h), with the window that takes the commands and its
// process. Only that copy writes it; its security (CommandKeySecurity) lets
// the copy's user read it and no one else, and nothing below medium
// integrity. The key lives in the section and in the two processes' memory
// only: never in the registry, a file or a command line.
#pragma once

#include <windows.h>

#include <optional>

#include "app/command_key.h"

namespace selvix::win32 {

// The copy's side: the section, made once the command window is there and
// closed when the object goes (before the window does).
class CommandKeySection {
 public:
  CommandKeySection() = default;
  ~CommandKeySection();
  CommandKeySection(const CommandKeySection&) = delete;
  CommandKeySection& operator=(const CommandKeySection&) = delete;

  // Makes a fresh key and publishes it with `window`. None when anything
  // fails, and when the name is there already: a section this copy did not
  // make (another process's, made first to be taken for the copy's) is not
  // trusted, so the copy then takes no command at all.
  std::optional<CommandKey> Publish(HWND window);
  // Takes the section away: senders find no key from then on.
  void Close();

 private:
  HANDLE section_ = nullptr;
};

// The sender's side: what the running copy published.
struct PublishedKey {
  enum class State {
    Found,
    NotYet,   // no section (yet): no copy with its window, or one still starting
    Refused,  // a section this process may not read, or not one of ours
  };
  State state = State::NotYet;
  HWND window = nullptr;
  DWORD process = 0;
  CommandKey key{};
};

PublishedKey ReadPublishedKey();

}  // namespace selvix::win32
