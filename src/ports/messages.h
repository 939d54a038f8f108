// The program's message boxes, each with its caption and buttons.
#pragma once

#include <string>

#include "domain/texts.h"
#include "ports/dialogs.h"

namespace selvix {

// A plain message: the application title as caption, OK, no icon.
inline void ShowMessage(Dialogs& dialogs, const std::string& text) {
  dialogs.Show(BoxKind::Plain, texts::kAppTitle, text);
}

// The error box for a failure that escaped a step.
inline void ShowErrorBox(Dialogs& dialogs, const std::string& text) {
  dialogs.Show(BoxKind::Error, texts::kAppTitle, text);
}

}  // namespace selvix
