// Handing the USB controller to the vendor's EEPROM programming tool,
// MProg.exe in the Windows directory.
#pragma once

#include <optional>
#include <string>

namespace selvix {

class Application;
class Dialogs;
class SwitchLink;
class System;

class ServiceTool {
 public:
  ServiceTool(System& system, Dialogs& dialogs, SwitchLink& link, Application& application)
      : system_(system), dialogs_(dialogs), link_(link), application_(application) {}

  // The Windows directory followed by "/MProg.exe", joined with a forward
  // slash as the hand-off has always formed it (Windows takes either);
  // empty when the Windows directory cannot be had.
  std::optional<std::string> ToolPath();

  // Asks whether to start the tool for the unprogrammed controller that the
  // link opened. True when the tool was started and the start-up must end.
  // A tool that is missing, or that the shell cannot start, is reported and
  // the start-up goes on with the link down.
  bool UnprogrammedControllerDialogue();

  // The "MProg" menu command: closes a ready link, starts the tool and ends
  // the program; with the tool missing, or not started, the program goes on
  // with the link down. The controller is the tool's from then on: the link
  // is never opened again.
  void HandOverFromMenu();

 private:
  std::optional<std::string> ExistingTool();
  // A tool the shell cannot start is as good as missing: its message, and
  // no reconnect message. False then.
  bool StartToolAndTellToReconnect(const std::string& tool);

  System& system_;
  Dialogs& dialogs_;
  SwitchLink& link_;
  Application& application_;
};

}  // namespace selvix
