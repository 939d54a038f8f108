#include "app/service_tool.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "form/program.h"
#include "ports/messages.h"

namespace selvix {

std::optional<std::string> ServiceToolPath(Program& program) {
  const std::optional<std::string> windows = program.system.WindowsDirectory();
  if (!windows) return std::nullopt;
  return *windows + "/" + names::kServiceToolName;
}

namespace {

std::optional<std::string> ExistingTool(Program& program) {
  std::optional<std::string> path = ServiceToolPath(program);
  if (path && !program.system.FileExists(*path)) path.reset();
  return path;
}

// A tool the shell cannot start is as good as missing: its message, and no
// reconnect message. False then.
bool StartToolAndTellToReconnect(Program& program, const std::string& tool) {
  if (!program.system.ShellOpen(tool, "")) {
    ShowMessage(program.dialogs, texts::kToolMissing);
    return false;
  }
  ShowMessage(program.dialogs, texts::kReconnect);
  return true;
}

}  // namespace

bool UnprogrammedControllerDialogue(Program& program) {
  if (!program.dialogs.Show(BoxKind::Question, texts::kUnprogrammedCaption,
                            texts::kUnprogrammedQuestion)) {
    ShowMessage(program.dialogs, texts::kNoValidEeprom);
    if (!program.link.CloseSwitchLink()) ShowMessage(program.dialogs, texts::kCloseFailedAfterNo);
    return false;
  }
  const std::optional<std::string> tool = ExistingTool(program);
  if (!tool) {
    ShowMessage(program.dialogs, texts::kToolMissing);
    if (!program.link.CloseSwitchLink()) ShowMessage(program.dialogs, texts::kCloseFailed);
    return false;
  }
  if (!program.link.CloseSwitchLink()) {
    ShowMessage(program.dialogs, texts::kCloseFailedBeforeTool);
    return false;
  }
  // The link is closed already: a tool that does not start leaves the
  // start-up to go on with it down, as a missing tool does.
  if (!StartToolAndTellToReconnect(program, *tool)) return false;
  program.application.SetShowMainWindow(false);
  return true;
}

void HandOverFromMenu(Program& program) {
  // A change under way ends first: the switch is never left blanked.
  program.switching.Settle();
  // Any handle still open is closed, configured or not: the tool cannot
  // open the controller while the program holds it.
  const bool open = program.link.HandleOpen();
  program.link.HandOver();
  if (open && !program.link.CloseSwitchLink()) {
    ShowMessage(program.dialogs, texts::kCloseFailed);
  }
  const std::optional<std::string> tool = ExistingTool(program);
  if (!tool) {
    ShowMessage(program.dialogs, texts::kToolMissing);
    return;
  }
  if (StartToolAndTellToReconnect(program, *tool)) program.application.RequestTerminate();
}

}  // namespace selvix
