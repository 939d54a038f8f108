// The self-test's cases of the USB cable: pulled and plugged through the
// control file and through the window's buttons, with a client that holds a
// top-level and a message-only window and records the WM_DEVICECHANGE
// messages they get.
#pragma once

namespace selftest {

// Children: `control` is the control file beside the log they are given.
int ReplugChild(const char* control);
int ButtonsChild(const char* control);

// Cases.
void CaseReplayed();
void CaseReplug();
void CaseReplugWindow();
void CaseButtons();

}  // namespace selftest
