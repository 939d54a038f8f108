// The "Sterowanie zdalne…" dialog and the dialog that asks for a name:
// dialog templates of the resources, their texts from the program's texts.
// The port is checked as typed; a port that is not one keeps the dialog open
// with the reason in the state line. So does a list of allowed clients with
// an entry that is not read, with a box that names it: such a list is never
// stored.
#include <windows.h>

#include <exception>
#include <string>

#include "domain/texts.h"
#include "settings/allowed_clients.h"
#include "settings/remote_settings.h"
#include "win32/dialog_text.h"
#include "win32/resources/resource.h"
#include "win32/text.h"
#include "win32/win32_system.h"

namespace selvix::win32 {

namespace {

// Lives on the stack of EditRemoteSettings while the modal dialog runs and is reached through
// DWLP_USER. The settings and the state text are the dialog's own copies, while the callback is
// only borrowed from the caller.
struct RemoteDialogContext {
  RemoteSettings current;
  RemoteFixed fixed;
  std::string state;
  const ApplyRemoteSettings* apply;
};

void ShowState(HWND dialog, const std::string& state) {
  SetItemText(dialog, IDC_REMOTE_STATE, state);
}

void Fill(HWND dialog, const RemoteDialogContext& context) {
  SetWindowTextW(dialog, Wide(texts::kRemoteTitle).c_str());
  SetItemText(dialog, IDC_REMOTE_ON, texts::kRemoteOn);
  SetItemText(dialog, IDC_REMOTE_PORT_LABEL, texts::kRemotePort);
  SetItemText(dialog, IDC_REMOTE_NETWORK, texts::kRemoteNetwork);
  SetItemText(dialog, IDC_REMOTE_NO_PASSWORD, texts::kRemoteNoPassword);
  SetItemText(dialog, IDC_REMOTE_CLIENTS_LABEL, texts::kRemoteClients);
  SetItemText(dialog, IDC_REMOTE_CLIENTS_HINT, texts::kRemoteClientsHint);
  SetItemText(dialog, IDC_REMOTE_NAME_LABEL, texts::kRemoteName);
  SetItemText(dialog, IDC_REMOTE_ANNOUNCE, texts::kRemoteAnnounce);
  SetItemText(dialog, IDC_REMOTE_STATE_LABEL, texts::kRemoteStateLabel);
  SetItemText(dialog, IDOK, texts::kRemoteOk);
  SetItemText(dialog, IDCANCEL, texts::kRemoteCancel);
  SetItemText(dialog, IDC_REMOTE_APPLY, texts::kRemoteApply);
  SendDlgItemMessageW(dialog, IDC_REMOTE_PORT, EM_LIMITTEXT, 5, 0);
  CheckDlgButton(dialog, IDC_REMOTE_ON, context.current.on ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_REMOTE_NETWORK,
                 context.current.everyAddress ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(dialog, IDC_REMOTE_PORT, std::to_wstring(context.current.port).c_str());
  // Characters of the basic plane; the core checks the length again.
  SendDlgItemMessageW(dialog, IDC_REMOTE_CLIENTS, EM_LIMITTEXT, kMaxAllowedClientsText, 0);
  SetItemText(dialog, IDC_REMOTE_CLIENTS, FormatAllowedClients(context.current.clients));
  LimitToName(dialog, IDC_REMOTE_NAME);
  SetItemText(dialog, IDC_REMOTE_NAME, context.current.name);
  CheckDlgButton(dialog, IDC_REMOTE_ANNOUNCE,
                 context.current.announce ? BST_CHECKED : BST_UNCHECKED);
  // What an organisation's policy sets shows greyed.
  const RemoteFixed& fixed = context.fixed;
  EnableWindow(GetDlgItem(dialog, IDC_REMOTE_ON), !fixed.on);
  EnableWindow(GetDlgItem(dialog, IDC_REMOTE_PORT), !fixed.port);
  EnableWindow(GetDlgItem(dialog, IDC_REMOTE_NETWORK), !fixed.everyAddress);
  EnableWindow(GetDlgItem(dialog, IDC_REMOTE_CLIENTS), !fixed.clients);
  EnableWindow(GetDlgItem(dialog, IDC_REMOTE_NAME), !fixed.name);
  EnableWindow(GetDlgItem(dialog, IDC_REMOTE_ANNOUNCE), !fixed.announce);
  ShowState(dialog, context.state);
}

// Applies what the dialog shows; false when the port or the name is not
// one, or the list of clients has an entry not read.
bool Apply(HWND dialog, RemoteDialogContext& context) {
  const std::optional<std::uint16_t> parsed = ParsePort(ItemText(dialog, IDC_REMOTE_PORT, 7));
  if (!parsed) {
    ShowState(dialog, texts::kRemoteBadPort);
    SetFocus(GetDlgItem(dialog, IDC_REMOTE_PORT));
    return false;
  }
  const std::string typed = NameText(dialog, IDC_REMOTE_NAME);
  if (!IsRouterName(typed)) {
    ShowState(dialog, texts::kRemoteBadName);
    SetFocus(GetDlgItem(dialog, IDC_REMOTE_NAME));
    return false;
  }
  // One character more than the limit, so that a longer text reads as too long.
  const ParsedClients allowed =
      ParseAllowedClients(ItemText(dialog, IDC_REMOTE_CLIENTS, kMaxAllowedClientsText + 1));
  if (const std::string problem = ClientsProblem(allowed); !problem.empty()) {
    MessageBoxW(dialog, Wide(problem).c_str(), Wide(texts::kRemoteTitle).c_str(),
                MB_OK | MB_ICONERROR);
    SetFocus(GetDlgItem(dialog, IDC_REMOTE_CLIENTS));
    return false;
  }
  RemoteSettings chosen;
  chosen.on = IsDlgButtonChecked(dialog, IDC_REMOTE_ON) == BST_CHECKED;
  chosen.port = *parsed;
  chosen.everyAddress = IsDlgButtonChecked(dialog, IDC_REMOTE_NETWORK) == BST_CHECKED;
  chosen.clients = allowed.clients;
  chosen.announce = IsDlgButtonChecked(dialog, IDC_REMOTE_ANNOUNCE) == BST_CHECKED;
  chosen.name = typed;
  try {
    context.state = (*context.apply)(chosen);
  } catch (const std::exception& failure) {
    context.state = failure.what();
  } catch (...) {
    context.state.clear();
  }
  context.current = chosen;
  // The list as it is stored.
  if (!context.fixed.clients) {
    SetItemText(dialog, IDC_REMOTE_CLIENTS, FormatAllowedClients(chosen.clients));
  }
  ShowState(dialog, context.state);
  return true;
}

// Apply without letting an exception out of the dialog's procedure: one
// that escapes (out of memory) keeps the dialog open, as a refusal does.
bool ApplyInDialog(HWND dialog, RemoteDialogContext& context) {
  try {
    return Apply(dialog, context);
  } catch (...) {
    return false;
  }
}

INT_PTR CALLBACK RemoteDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* context = reinterpret_cast<RemoteDialogContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      try {
        Fill(dialog, *reinterpret_cast<RemoteDialogContext*>(lParam));
      } catch (...) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_COMMAND:
      if (!context) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          if (ApplyInDialog(dialog, *context)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDC_REMOTE_APPLY:
          ApplyInDialog(dialog, *context);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

// The references point to the parameters of AskName, which stay alive because the dialog is modal.
// The typed text is the way back: it is written on OK and left empty otherwise.
struct NameDialogContext {
  const std::string& title;
  const std::string& prompt;
  const std::string& current;
  std::string typed;
};

void FillName(HWND dialog, const NameDialogContext& shown) {
  SetWindowTextW(dialog, Wide(shown.title).c_str());
  SetItemText(dialog, IDC_NAME_PROMPT, shown.prompt);
  SetItemText(dialog, IDOK, texts::kRemoteOk);
  SetItemText(dialog, IDCANCEL, texts::kRemoteCancel);
  LimitToName(dialog, IDC_NAME_EDIT);
  SetItemText(dialog, IDC_NAME_EDIT, shown.current);
}

INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* context = reinterpret_cast<NameDialogContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      try {
        FillName(dialog, *reinterpret_cast<NameDialogContext*>(lParam));
      } catch (...) {
        EndDialog(dialog, IDCANCEL);
      }
      return TRUE;
    case WM_COMMAND:
      if (!context) return FALSE;
      if (LOWORD(wParam) == IDOK) {
        // A name that cannot be taken (out of memory) ends as a cancel does.
        try {
          context->typed = NameText(dialog, IDC_NAME_EDIT);
        } catch (...) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::string> Win32Dialogs::AskName(const std::string& title,
                                                 const std::string& prompt,
                                                 const std::string& current) {
  NameDialogContext context{title, prompt, current, {}};
  if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_NAME), owner_.Handle(),
                      NameDialogProc, reinterpret_cast<LPARAM>(&context)) != IDOK) {
    return std::nullopt;
  }
  return context.typed;
}

void Win32Dialogs::EditRemoteSettings(const RemoteSettings& current, const RemoteFixed& fixed,
                                      const std::string& state,
                                      const ApplyRemoteSettings& apply) {
  RemoteDialogContext context{current, fixed, state, &apply};
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_REMOTE), owner_.Handle(),
                  RemoteDialogProc, reinterpret_cast<LPARAM>(&context));
}

}  // namespace selvix::win32
