#include "app/service_tool.h"

#include "domain/names.h"
#include "domain/texts.h"
#include "link/switch_link.h"
#include "ports/panel.h"
#include "ports/messages.h"
#include "ports/system.h"

namespace selvix {

std::optional<std::string> ServiceTool::ToolPath() {
  const std::optional<std::string> windows = system_.WindowsDirectory();
  if (!windows) return std::nullopt;
  return *windows + "/" + names::kServiceToolName;
}

std::optional<std::string> ServiceTool::ExistingTool() {
  std::optional<std::string> path = ToolPath();
  if (path && !system_.FileExists(*path)) path.reset();
  return path;
}

bool ServiceTool::StartToolAndTellToReconnect(const std::string& tool) {
  if (!system_.ShellOpen(tool, "")) {
    ShowMessage(dialogs_, texts::kToolMissing);
    return false;
  }
  ShowMessage(dialogs_, texts::kReconnect);
  return true;
}

bool ServiceTool::UnprogrammedControllerDialogue() {
  if (!dialogs_.Show(BoxKind::Question, texts::kUnprogrammedCaption, texts::kUnprogrammedQuestion)) {
    ShowMessage(dialogs_, texts::kNoValidEeprom);
    if (!link_.CloseSwitchLink()) ShowMessage(dialogs_, texts::kCloseFailedAfterNo);
    return false;
  }
  const std::optional<std::string> tool = ExistingTool();
  if (!tool) {
    ShowMessage(dialogs_, texts::kToolMissing);
    if (!link_.CloseSwitchLink()) ShowMessage(dialogs_, texts::kCloseFailed);
    return false;
  }
  if (!link_.CloseSwitchLink()) {
    ShowMessage(dialogs_, texts::kCloseFailedBeforeTool);
    return false;
  }
  // The link is closed already: a tool that does not start leaves the
  // start-up to go on with it down, as a missing tool does.
  if (!StartToolAndTellToReconnect(*tool)) return false;
  application_.SetShowMainWindow(false);
  return true;
}

void ServiceTool::HandOverFromMenu() {
  // Any handle still open is closed, configured or not: the tool cannot
  // open the controller while the program holds it.
  const bool open = link_.HandleOpen();
  link_.HandOver();
  if (open && !link_.CloseSwitchLink()) {
    ShowMessage(dialogs_, texts::kCloseFailed);
  }
  const std::optional<std::string> tool = ExistingTool();
  if (!tool) {
    ShowMessage(dialogs_, texts::kToolMissing);
    return;
  }
  if (StartToolAndTellToReconnect(*tool)) application_.RequestTerminate();
}

}  // namespace selvix
