// probe.exe: looks at and acts on a running selvix.exe from outside, the way
// a user would, for the end-to-end tests. One probe runs for a whole test
// session under the same Wine prefix as the program: it reads one command a
// line on its standard input, as a JSON array of strings (the command's name,
// then its words), and answers each with one line of JSON (UTF-8) on its
// standard output: {"ok":true,...} or {"ok":false,"error":...}. It ends at
// the end of its input.
//
//   ["reg-get","HKCU","Software\\TAVERON\\selvix","StanA"]
//
// Options among the words: --pid P (only that process's windows), --wait MS,
// --env NAME=VALUE (launch). The commands and their words are in kCommands.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "probe.h"

namespace probe {

long long ParseNumber(const std::wstring& text) {
  if (text.empty()) Fail(L"empty number");
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text.c_str(), &end, 0);
  if (end == nullptr || *end != L'\0') Fail(L"not a number: " + text);
  return value;
}

HWND ParseHandle(const std::wstring& text) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(ParseNumber(text)));
}

namespace {

struct Command {
  const wchar_t* name;
  void (*run)(const Args& args, Json* json);
  std::size_t min_words;  // positional words, options not counted
  std::size_t max_words;
  const wchar_t* usage;
};

const Command kCommands[] = {
    // windows and message boxes (windows.cpp)
    {L"snapshot", SnapshotCommand, 0, 0, L"[--pid P]: selvix pids and runs, boxes and main windows"},
    {L"boxes", BoxesCommand, 0, 0, L"[--pid P] [--wait MS]: visible message boxes"},
    {L"press", PressCommand, 2, 2, L"HWND BUTTON: click a box's button, by text or #ID"},
    {L"dlg-text", DialogTextCommand, 2, 3, L"HWND ID [TEXT]: a dialog control's text, set first"},
    {L"window", WindowCommand, 0, 0, L"[--pid P] [--wait MS]: the main windows and their controls"},
    {L"click", ClickCommand, 1, 1, L"ID [--pid P]: mouse click at a control's centre"},
    {L"command", MenuItemCommand, 1, 1, L"ID [--pid P]: post WM_COMMAND to the main window"},
    {L"close", CloseCommand, 0, 0, L"[--pid P]: post WM_CLOSE to the main window"},
    {L"sys-command", SysCommandCommand, 1, 1,
     L"minimize|restore|close [--pid P]: post WM_SYSCOMMAND to the main window"},
    {L"end-session", EndSessionCommand, 0, 1,
     L"[closeapp] [--pid P]: send it WM_QUERYENDSESSION, then WM_ENDSESSION"},
    {L"try-hotkey", TryHotkeyCommand, 2, 2, L"MODS VK: whether no process holds it"},
    {L"hold-hotkey", HoldHotkeyCommand, 2, 2, L"MODS VK: hold it until release-hotkeys"},
    {L"release-hotkeys", ReleaseHotkeysCommand, 0, 0, L": drop what hold-hotkey holds"},
    {L"send-top", SendTopCommand, 3, 4,
     L"MSG WPARAM LPARAM [CLASS] --pid P: send it to each of its top-level windows (of CLASS)"},
    {L"copy-data", CopyDataCommand, 3, 3,
     L"CLASS MARK HEX|-: send WM_COPYDATA to the message-only window of CLASS"},
    {L"post-top", PostTopCommand, 3, 4,
     L"MSG WPARAM LPARAM [CLASS] --pid P: post it to each of its top-level windows (of CLASS)"},
    // the menu, through the hook (menu.cpp)
    {L"menu", MenuCommand, 0, 0, L"[--pid P]: the main window's menu"},
    {L"dpi-changed", DpiChangedCommand, 5, 5,
     L"DPI LEFT TOP RIGHT BOTTOM [--pid P]: send WM_DPICHANGED from inside the program"},
    // registry (registry.cpp); ROOT is HKCU or HKLM
    {L"reg-get", RegGetCommand, 3, 3, L"ROOT KEY NAME"},
    {L"reg-list", RegListCommand, 2, 2, L"ROOT KEY"},
    {L"reg-set", RegSetCommand, 5, 5, L"ROOT KEY NAME dword|sz|binary DATA"},
    {L"reg-delete-key", RegDeleteKeyCommand, 2, 2, L"ROOT KEY"},
    {L"reg-delete-value", RegDeleteValueCommand, 3, 3, L"ROOT KEY NAME"},
    // pixels (pixels.cpp)
    {L"box-style", BoxStyleCommand, 1, 1, L"HWND: a box's icon by its pixels, its default button"},
    // a screen reader's and a keyboard user's view (accessibility.cpp)
    {L"acc", AccessibilityCommand, 0, 1, L"[HWND] [--pid P]: MSAA names, roles, states and the focus"},
    {L"acc-focus", AccessibleFocusCommand, 0, 0, L"[--pid P]: MSAA's focused object alone"},
    {L"acc-default", AccessibleDefaultActionCommand, 1, 1,
     L"ID [--pid P]: a control's default action, named and done"},
    {L"win-events", WinEventsCommand, 0, 0, L"[--pid P]: focus and state changes since the last call"},
    {L"keys", KeysCommand, 1, 64, L"KEY... [--pid P]: press keys (tab, shift+tab, alt+f4, space*3 held, ...)"},
    {L"box-keys", BoxKeysCommand, 2, 64, L"HWND KEY...: press keys on a box or dialog"},
    {L"type", TypeCommand, 2, 2, L"HWND TEXT: type text into a box or dialog"},
    // processes and files (processes_files.cpp)
    {L"ps", PsCommand, 0, 0, L": pids and runs (\"<pid> <created>\") of the running selvix.exe"},
    {L"kill-selvix", KillSelvixCommand, 0, 0, L": terminate every selvix.exe"},
    {L"launch", LaunchCommand, 1, 2, L"COMMAND_LINE [DIR] [--env NAME=VALUE]..."},
    {L"process", ProcessCommand, 1, 1, L"PID [--wait MS]: a launched process's end"},
    {L"hold-object", HoldObjectCommand, 2, 2,
     L"NAME denied-mutex|event|section|file: create (or open) and hold it"},
    {L"section", SectionCommand, 2, 2, L"NAME SIZE: a named section's bytes, whether writable, its access"},
    {L"release-object", ReleaseObjectCommand, 1, 1, L"NAME: close what hold-object holds"},
    {L"folders", FoldersCommand, 0, 0, L": the Windows, system and desktop folders"},
    {L"computer", ComputerCommand, 0, 0, L": the computer's name and DNS host name"},
    {L"file-attrs", FileAttrsCommand, 1, 1, L"PATH"},
    {L"set-file-attrs", SetFileAttrsCommand, 2, 2, L"PATH ATTRS"},
};

Args ParseArgs(const std::vector<std::wstring>& words) {
  Args args;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::wstring& word = words[i];
    const bool has_value = i + 1 < words.size();
    if (word == L"--pid" && has_value) {
      args.pid = static_cast<DWORD>(ParseNumber(words[++i]));
    } else if (word == L"--wait" && has_value) {
      args.wait_ms = ParseNumber(words[++i]);
    } else if (word == L"--env" && has_value) {
      args.env.push_back(words[++i]);
    } else {
      args.positional.push_back(word);
    }
  }
  return args;
}

// Appends code point `c` to `out` as UTF-16.
void AppendCodePoint(unsigned long c, std::wstring* out) {
  if (c >= 0x10000) {
    c -= 0x10000;
    *out += static_cast<wchar_t>(0xD800 + (c >> 10));
    *out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  } else {
    *out += static_cast<wchar_t>(c);
  }
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], length);
  return out;
}

// A command line: a JSON array of strings.
std::vector<std::wstring> ParseLine(const std::string& utf8) {
  const std::wstring line = FromUtf8(utf8);
  std::vector<std::wstring> words;
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < line.size() && (line[i] == L' ' || line[i] == L'\t' || line[i] == L'\r')) ++i;
  };
  const auto expect = [&](wchar_t c) {
    skip_blanks();
    if (i >= line.size() || line[i] != c) Fail(L"a command is a JSON array of strings");
    ++i;
  };
  expect(L'[');
  skip_blanks();
  if (i < line.size() && line[i] == L']') Fail(L"empty command");
  for (;;) {
    expect(L'"');
    std::wstring word;
    while (i < line.size() && line[i] != L'"') {
      if (line[i] != L'\\') {
        word += line[i++];
        continue;
      }
      if (++i >= line.size()) break;
      const wchar_t escaped = line[i++];
      switch (escaped) {
        case L'n': word += L'\n'; break;
        case L'r': word += L'\r'; break;
        case L't': word += L'\t'; break;
        case L'b': word += L'\b'; break;
        case L'f': word += L'\f'; break;
        case L'u': {
          if (i + 4 > line.size()) Fail(L"short \\u escape");
          const unsigned long unit = std::wcstoul(line.substr(i, 4).c_str(), nullptr, 16);
          i += 4;
          AppendCodePoint(unit, &word);  // surrogate pairs arrive as two units
          break;
        }
        default: word += escaped;  // \" \\ \/
      }
    }
    expect(L'"');
    words.push_back(word);
    skip_blanks();
    if (i < line.size() && line[i] == L',') {
      ++i;
      continue;
    }
    expect(L']');
    return words;
  }
}

std::string Answer(const std::string& line) {
  Json json;
  try {
    const std::vector<std::wstring> words = ParseLine(line);
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
      if (words[0] == candidate.name) command = &candidate;
    }
    if (command == nullptr) Fail(L"unknown command " + words[0]);
    const Args args = ParseArgs(words);
    if (args.positional.size() < command->min_words || args.positional.size() > command->max_words) {
      Fail(L"usage: " + words[0] + L" " + command->usage);
    }
    json.BeginObject();
    json.Key("ok").Bool(true);
    command->run(args, &json);
    json.EndObject();
    return json.Text();
  } catch (const Failure& failure) {
    Json error;
    error.BeginObject();
    error.Key("ok").Bool(false);
    error.Key("error").String(failure.message);
    error.EndObject();
    return error.Text();
  } catch (const std::exception& exception) {
    Json error;
    error.BeginObject();
    error.Key("ok").Bool(false);
    error.Key("error").String(FromUtf8(exception.what()));
    error.EndObject();
    return error.Text();
  }
}

bool WriteAll(HANDLE out, const std::string& text) {
  const char* data = text.data();
  DWORD left = static_cast<DWORD>(text.size());
  while (left > 0) {
    DWORD written = 0;
    if (!WriteFile(out, data, left, &written, nullptr) || written == 0) return false;
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

}  // namespace probe

int wmain() {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  std::string pending;
  char buffer[4096];
  for (;;) {
    const std::size_t newline = pending.find('\n');
    if (newline != std::string::npos) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      if (!probe::WriteAll(out, probe::Answer(line) + "\n")) return 1;
      continue;
    }
    DWORD read = 0;
    if (!ReadFile(in, buffer, sizeof buffer, &read, nullptr) || read == 0) return 0;
    pending.append(buffer, read);
  }
}
