// The standard output and error of a run from the command line. A program
// of the Windows subsystem has no console of its own: it writes to the
// handles its caller gave it (a redirection or a pipe), else to its
// parent's console, attached at the first line written, else nowhere.
#pragma once

#include <windows.h>

#include "ports/console.h"
#include "ports/dialogs.h"

namespace selvix::win32 {

class Win32Console : public Console {
 public:
  void Out(const std::string& line) override { Write(Stream::Out, line); }
  void Error(const std::string& line) override { Write(Stream::Error, line); }

 private:
  enum class Stream { Out, Error };
  void Write(Stream stream, const std::string& line);
  HANDLE HandleOf(Stream stream);

  bool looked_ = false;
  HANDLE out_ = nullptr;
  HANDLE error_ = nullptr;
};

// A run from the command line shows no box: each message it would show goes
// to standard error, and a question is answered No.
class ConsoleDialogs : public Dialogs {
 public:
  explicit ConsoleDialogs(Console& console) : console_(console) {}
  bool Show(BoxKind, const std::string&, const std::string& text) override {
    console_.Error(text);
    return false;
  }
  // The command line opens no dialog.
  void EditRemoteSettings(const RemoteSettings&, const RemoteFixed&, const std::string&,
                          const ApplyRemoteSettings&) override {}
  std::optional<std::string> AskName(const std::string&, const std::string&,
                                     const std::string&) override {
    return std::nullopt;
  }
  void ChoosePreset(const PresetChoice&, const ConfirmPreset&) override {}

 private:
  Console& console_;
};

}  // namespace selvix::win32
