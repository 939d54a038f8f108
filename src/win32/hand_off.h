// A command from the command line handed to the copy of the program that
// already runs: that copy keeps a message-only window and publishes it, with
// a fresh key, in the session's key section (win32/command_key_section.h). A
// second run reads the section, checks that the window is the publishing
// process's, and sends it the key and the command's text in WM_COPYDATA; the
// window's answer (the result of SendMessage) is the packed reply of
// app/command_line.h. A process that may not read the section (another user,
// anything below medium integrity) has no key, and what it sends is not run
// (app/command_key.h).
#pragma once

#include <windows.h>

#include <optional>

#include "app/command_key.h"
#include "ports/console.h"
#include "ports/dialogs.h"
#include "win32/command_key_section.h"
#include "win32/window_class.h"

namespace selvix {
class Program;
}

namespace selvix::win32 {

// How long a second run waits for the running copy, its key section and
// window included (a copy still starting has neither yet).
inline constexpr DWORD kHandOffWaitMs = 5000;

class Win32HandOff : public HandOff {
 public:
  std::optional<std::uint32_t> Send(const std::string& text) override;
};

// The program's boxes, which a command handed over silences while it runs:
// the second run waits for an answer and no one is there to close a box.
class QuietableDialogs : public Dialogs {
 public:
  explicit QuietableDialogs(Dialogs& boxes) : boxes_(boxes) {}
  bool Show(BoxKind kind, const std::string& caption, const std::string& text) override {
    return quiet_ ? false : boxes_.Show(kind, caption, text);
  }
  void EditRemoteSettings(const RemoteSettings& current, const RemoteFixed& fixed,
                          const std::string& state, const ApplyRemoteSettings& apply) override {
    if (!quiet_) boxes_.EditRemoteSettings(current, fixed, state, apply);
  }
  std::optional<std::string> AskName(const std::string& title, const std::string& prompt,
                                     const std::string& current) override {
    if (quiet_) return std::nullopt;
    return boxes_.AskName(title, prompt, current);
  }
  void ChoosePreset(const PresetChoice& choice, const ConfirmPreset& confirm) override {
    if (!quiet_) boxes_.ChoosePreset(choice, confirm);
  }
  void SetQuiet(bool quiet) { quiet_ = quiet; }

 private:
  Dialogs& boxes_;
  bool quiet_ = false;
};

// The running copy's side: the message-only window that takes commands.
class HandOffWindow final : private Window {
 public:
  HandOffWindow(Program& program, QuietableDialogs& dialogs)
      : program_(program), dialogs_(dialogs) {}
  ~HandOffWindow();
  HandOffWindow(const HandOffWindow&) = delete;
  HandOffWindow& operator=(const HandOffWindow&) = delete;

  bool Create(HINSTANCE instance);

 private:
  // Window
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnFailure(UINT message, const char* what) override;
  LRESULT OnCopyData(const COPYDATASTRUCT& data);

  Program& program_;
  QuietableDialogs& dialogs_;
  CommandKeySection section_;
  // None when the section could not be made this copy's own: no command is
  // taken then.
  std::optional<CommandKey> key_;
};

}  // namespace selvix::win32
