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
#include "win32/resources/resource.h"
#include "win32/text.h"
#include "win32/win32_system.h"

namespace selvix::win32 {

namespace {

struct RemoteDialogContext {
  RemoteSettings current;
  RemoteFixed fixed;
  std::string state;
  const ApplyRemoteSettings* apply;
};

void SetText(HWND dialog, int id, const char* text) {
  SetDlgItemTextW(dialog, id, Wide(text).c_str());
}

void ShowState(HWND dialog, const std::string& state) {
  SetDlgItemTextW(dialog, IDC_REMOTE_STATE, Wide(state).c_str());
}

void Fill(HWND dialog, const RemoteDialogContext& context) {
  SetWindowTextW(dialog, Wide(texts::kRemoteTitle).c_str());
  SetText(dialog, IDC_REMOTE_ON, texts::kRemoteOn);
  SetText(dialog, IDC_REMOTE_PORT_LABEL, texts::kRemotePort);
  SetText(dialog, IDC_REMOTE_NETWORK, texts::kRemoteNetwork);
  SetText(dialog, IDC_REMOTE_NO_PASSWORD, texts::kRemoteNoPassword);
  SetText(dialog, IDC_REMOTE_CLIENTS_LABEL, texts::kRemoteClients);
  SetText(dialog, IDC_REMOTE_CLIENTS_HINT, texts::kRemoteClientsHint);
  SetText(dialog, IDC_REMOTE_NAME_LABEL, texts::kRemoteName);
  SetText(dialog, IDC_REMOTE_ANNOUNCE, texts::kRemoteAnnounce);
  SetText(dialog, IDC_REMOTE_STATE_LABEL, texts::kRemoteStateLabel);
  SetText(dialog, IDOK, texts::kRemoteOk);
  SetText(dialog, IDCANCEL, texts::kRemoteCancel);
  SetText(dialog, IDC_REMOTE_APPLY, texts::kRemoteApply);
  SendDlgItemMessageW(dialog, IDC_REMOTE_PORT, EM_LIMITTEXT, 5, 0);
  CheckDlgButton(dialog, IDC_REMOTE_ON, context.current.on ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_REMOTE_NETWORK,
                 context.current.everyAddress ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextW(dialog, IDC_REMOTE_PORT, std::to_wstring(context.current.port).c_str());
  // Characters of the basic plane; the core checks the length again.
  SendDlgItemMessageW(dialog, IDC_REMOTE_CLIENTS, EM_LIMITTEXT, kMaxAllowedClientsText, 0);
  SetDlgItemTextW(dialog, IDC_REMOTE_CLIENTS,
                  Wide(FormatAllowedClients(context.current.clients)).c_str());
  SendDlgItemMessageW(dialog, IDC_REMOTE_NAME, EM_LIMITTEXT, kMaxNameChars, 0);
  SetDlgItemTextW(dialog, IDC_REMOTE_NAME, Wide(context.current.name).c_str());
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
  wchar_t port[8] = L"";
  GetDlgItemTextW(dialog, IDC_REMOTE_PORT, port, static_cast<int>(std::size(port)));
  const std::optional<std::uint16_t> parsed = ParsePort(Utf8(port));
  if (!parsed) {
    ShowState(dialog, texts::kRemoteBadPort);
    SetFocus(GetDlgItem(dialog, IDC_REMOTE_PORT));
    return false;
  }
  wchar_t name[2 * kMaxNameChars + 2] = L"";
  GetDlgItemTextW(dialog, IDC_REMOTE_NAME, name, static_cast<int>(std::size(name)));
  const std::string typed = Utf8(name);
  if (!IsRouterName(typed)) {
    ShowState(dialog, texts::kRemoteBadName);
    SetFocus(GetDlgItem(dialog, IDC_REMOTE_NAME));
    return false;
  }
  // One character more than the limit, so that a longer text reads as too long.
  wchar_t clients[kMaxAllowedClientsText + 2] = L"";
  GetDlgItemTextW(dialog, IDC_REMOTE_CLIENTS, clients, static_cast<int>(std::size(clients)));
  const ParsedClients allowed = ParseAllowedClients(Utf8(clients));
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
    SetDlgItemTextW(dialog, IDC_REMOTE_CLIENTS, Wide(FormatAllowedClients(chosen.clients)).c_str());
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

struct NameDialogContext {
  const std::string& title;
  const std::string& prompt;
  const std::string& current;
  std::string typed;
};

void FillName(HWND dialog, const NameDialogContext& shown) {
  SetWindowTextW(dialog, Wide(shown.title).c_str());
  SetDlgItemTextW(dialog, IDC_NAME_PROMPT, Wide(shown.prompt).c_str());
  SetText(dialog, IDOK, texts::kRemoteOk);
  SetText(dialog, IDCANCEL, texts::kRemoteCancel);
  // Characters of the basic plane; the core checks the length again.
  SendDlgItemMessageW(dialog, IDC_NAME_EDIT, EM_LIMITTEXT, kMaxNameChars, 0);
  SetDlgItemTextW(dialog, IDC_NAME_EDIT, Wide(shown.current).c_str());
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
          wchar_t typed[2 * kMaxNameChars + 2] = L"";
          GetDlgItemTextW(dialog, IDC_NAME_EDIT, typed, static_cast<int>(std::size(typed)));
          context->typed = Utf8(typed);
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
