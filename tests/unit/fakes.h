// Fakes of the platform interfaces. Everything the core does to the outside
// world goes into one ordered log of readable lines, so a test compares the
// log with the expected sequence.
#pragma once

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "domain/channel_code.h"
#include "app/program.h"
#include "link/control_byte.h"
#include "panel/panel_state.h"
#include "ports/console.h"
#include "settings/hotkeys.h"
#include "settings/registry_access.h"

namespace selvix::testing {

using Log = std::vector<std::string>;

inline std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

// The log line of the control byte for channel A's code `a` and B's `b`.
inline std::string WriteOf(std::int32_t a, std::int32_t b) {
  return "FT_Write " + Hex(ControlByte(a, b));
}

inline std::string ChannelName(Channel channel) { return channel == Channel::A ? "A" : "B"; }

// The two keys, spelt out here rather than taken from the program's texts.
inline constexpr const char* kSettingsKey = "Software\\TAVERON\\selvix";
inline constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

inline std::string Shown(const RemoteSettings& settings) {
  return std::string(settings.on ? "on" : "off") + " " + std::to_string(settings.port) +
         (settings.everyAddress ? " every address" : " loopback") +
         (settings.clients.anyone ? "" : " for \"" + FormatAllowedClients(settings.clients) + "\"") +
         (settings.announce ? "" : " unannounced") +
         (settings.name.empty() ? "" : " \"" + settings.name + "\"");
}

class FakeDialogs : public Dialogs {
 public:
  explicit FakeDialogs(Log& log) : log_(log) {}
  // Answers for Question boxes, in order; No when none is left.
  std::deque<bool> answers;

  bool Show(BoxKind kind, const std::string& caption, const std::string& text) override {
    static const char* const kNames[] = {"box", "info box", "question", "error box"};
    std::string line = kNames[static_cast<int>(kind)];
    if (caption != "Przełącznik Video V1.0") line += " [" + caption + "]";
    log_.push_back(line + ": " + text);
    if (kind != BoxKind::Question || answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  // What the user types when asked for a name, in order; none: cancelled.
  std::deque<std::optional<std::string>> typedNames;

  std::optional<std::string> AskName(const std::string& title, const std::string& prompt,
                                     const std::string& current) override {
    log_.push_back("ask [" + title + "] " + prompt + " \"" + current + "\"");
    if (typedNames.empty()) return std::nullopt;
    std::optional<std::string> typed = typedNames.front();
    typedNames.pop_front();
    return typed;
  }

  // What the user applies in the remote-control dialog, in order, before
  // closing it.
  std::deque<RemoteSettings> remoteChoices;

  void EditRemoteSettings(const RemoteSettings& current, const RemoteFixed&,
                          const std::string& state, const ApplyRemoteSettings& apply) override {
    log_.push_back("remote dialog: " + Shown(current) + ", " + state);
    for (; !remoteChoices.empty(); remoteChoices.pop_front()) {
      const RemoteSettings chosen = remoteChoices.front();
      const std::string next = apply(chosen);
      log_.push_back("remote dialog applied " + Shown(chosen) + ": " + next);
    }
  }

  // What the user confirms in the presets' dialog, in order (slot, name),
  // until one is taken (the dialog closes); the rest stay for the next.
  std::deque<std::pair<int, std::string>> presetChoices;
  // The last presets' dialog as it opened.
  PresetChoice presetDialog;

  void ChoosePreset(const PresetChoice& choice, const ConfirmPreset& confirm) override {
    presetDialog = choice;
    std::string line = "preset dialog [" + choice.title + "]";
    for (const PresetSlotChoice& slot : choice.slots) {
      line += std::string(slot.slot == choice.chosen ? " (o) " : " ( ) ") + slot.text +
              (slot.enabled ? "" : " [greyed]");
    }
    for (const PresetSlotChoice& slot : choice.slots) {
      if (choice.withName && slot.slot == choice.chosen) line += ", name \"" + slot.name + "\"";
    }
    log_.push_back(line);
    while (!presetChoices.empty()) {
      const auto [slot, name] = presetChoices.front();
      presetChoices.pop_front();
      const std::string refused = confirm(slot, name);
      log_.push_back("preset dialog OK " + std::to_string(slot) + " \"" + name + "\"" +
                     (refused.empty() ? "" : ": " + refused));
      if (refused.empty()) return;
    }
  }


 private:
  Log& log_;
};

class FakeDriver : public Driver {
 public:
  explicit FakeDriver(Log& log) : log_(log) {}
  // Descriptions a device answers to; "selvix" by default.
  std::set<std::string> attached{"selvix"};
  // Calls that fail: name -> from which call on (1 = the first).
  std::map<std::string, int> failFrom;

  // Pulls the switch out: nothing answers to "selvix" any more, and every
  // call but FT_Close on a handle opened before fails with FT_IO_ERROR.
  void Pull() {
    attached.erase("selvix");
    stale_ = true;
  }
  // Plugs it in again: it can be opened anew; a handle from before stays
  // stale.
  void Plug() { attached.insert("selvix"); }

  FtStatus OpenEx(const std::string& description, std::uint32_t flags, FtHandle* handle) override {
    FtStatus status = attached.count(description) ? Status("FT_OpenEx") : 2;
    if (status == kFtOk) {
      *handle = &device_;
      stale_ = false;
    }
    return Record("FT_OpenEx " + description + " " + std::to_string(flags), status);
  }
  FtStatus ResetDevice(FtHandle handle) override {
    return Record("FT_ResetDevice", Checked(handle, "FT_ResetDevice"));
  }
  FtStatus SetDivisor(FtHandle handle, std::uint16_t divisor) override {
    return Record("FT_SetDivisor " + std::to_string(divisor), Checked(handle, "FT_SetDivisor"));
  }
  FtStatus SetBitMode(FtHandle handle, std::uint8_t mask, std::uint8_t mode) override {
    return Record("FT_SetBitMode " + Hex(mask) + " " + std::to_string(mode),
                  Checked(handle, "FT_SetBitMode"));
  }
  FtStatus Write(FtHandle handle, const std::uint8_t* buffer, std::uint32_t length,
                 std::uint32_t* written) override {
    const FtStatus status = Checked(handle, "FT_Write");
    *written = status == kFtOk ? length : 0;
    return Record("FT_Write " + Hex(buffer[0]) + (length == 1 ? "" : " len " + std::to_string(length)),
                  status);
  }
  FtStatus Close(FtHandle handle) override {
    return Record("FT_Close", Checked(handle, "FT_Close"));
  }

 private:
  FtStatus Status(const std::string& call) {
    const int n = ++calls_[call];
    auto fail = failFrom.find(call);
    return fail != failFrom.end() && n >= fail->second ? 4 : kFtOk;
  }
  FtStatus Checked(FtHandle handle, const std::string& call) {
    if (handle != &device_) return 1;
    if (stale_ && call != "FT_Close") return 4;
    return Status(call);
  }
  FtStatus Record(const std::string& line, FtStatus status) {
    log_.push_back(line + (status == kFtOk ? "" : " -> fail"));
    return status;
  }

  Log& log_;
  int device_ = 0;
  bool stale_ = false;
  std::map<std::string, int> calls_;
};

inline RegistryValue Dword(std::int32_t value) {
  RegistryValue v;
  v.type = RegistryType::Dword;
  v.size = 4;
  v.dword = value;
  return v;
}

// A string value as Windows stores it: UTF-16 with its terminating zero.
inline RegistryValue Sz(const std::string& text, RegistryType type = RegistryType::String) {
  RegistryValue v;
  v.type = type;
  v.size = static_cast<std::uint32_t>((text.size() + 1) * 2);
  v.text = text;
  return v;
}

inline RegistryValue Binary(std::vector<std::uint8_t> bytes) {
  RegistryValue v;
  v.type = RegistryType::Binary;
  v.size = static_cast<std::uint32_t>(bytes.size());
  v.bytes = std::move(bytes);
  return v;
}

inline RegistryValue OtherType(std::uint32_t size) {
  RegistryValue v;
  v.type = RegistryType::Other;
  v.size = size;
  return v;
}

class FakeRegistry : public Registry {
 public:
  using Values = std::map<std::string, RegistryValue>;
  explicit FakeRegistry(Log& log) : log_(log) {}

  // Existing keys by "HKCU\\path" / "HKLM\\path"; in the 64-bit view of a
  // program under WOW64, "HKLM64\\path", a tree of its own.
  std::map<std::string, Values> keys;
  // Keys that cannot be opened or created.
  std::set<std::string> locked;
  // Keys that open only to read, as HKLM's do for a user without
  // administrator rights.
  std::set<std::string> readOnly;
  // Value names whose writes fail.
  std::set<std::string> failingWrites;

  static std::string Name(RegistryRoot root, const std::string& path,
                          RegistryView view = RegistryView::Default) {
    return std::string(root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM") +
           (view == RegistryView::Wide64 ? "64" : "") + "\\" + path;
  }
  Values& At(RegistryRoot root, const std::string& path,
             RegistryView view = RegistryView::Default) {
    return keys[Name(root, path, view)];
  }
  bool Has(RegistryRoot root, const std::string& path,
           RegistryView view = RegistryView::Default) const {
    return keys.count(Name(root, path, view)) != 0;
  }

  std::unique_ptr<RegistryKey> Open(RegistryRoot root, const std::string& path, bool create,
                                    RegistryView view) override {
    const std::string name = Name(root, path, view);
    if (locked.count(name) || readOnly.count(name) || (!create && !keys.count(name))) {
      return nullptr;
    }
    return std::make_unique<Key>(*this, keys[name], true);
  }

  std::unique_ptr<RegistryKey> OpenToRead(RegistryRoot root, const std::string& path,
                                          RegistryView view) override {
    const std::string name = Name(root, path, view);
    if (locked.count(name) || !keys.count(name)) return nullptr;
    return std::make_unique<Key>(*this, keys[name], false);
  }

  bool DeleteTree(RegistryRoot root, const std::string& path) override {
    const std::string name = Name(root, path);
    log_.push_back("reg delete key " + name);
    bool found = false;
    for (auto it = keys.begin(); it != keys.end();) {
      if (it->first == name || it->first.starts_with(name + "\\")) {
        it = keys.erase(it);
        found = true;
      } else {
        ++it;
      }
    }
    return found;
  }

 private:
  class Key : public RegistryKey {
   public:
    Key(FakeRegistry& registry, Values& values, bool writable)
        : registry_(registry), values_(values), writable_(writable) {}
    std::optional<RegistryValue> Get(const std::string& name) override {
      auto it = values_.find(name);
      if (it == values_.end()) return std::nullopt;
      return it->second;
    }
    bool SetDword(const std::string& name, std::int32_t value) override {
      return Set(name, Dword(value), name + " = " + std::to_string(value));
    }
    bool SetString(const std::string& name, const std::string& value) override {
      return Set(name, Sz(value), name + " = \"" + value + "\"");
    }
    bool DeleteValue(const std::string& name) override {
      registry_.log_.push_back("reg delete " + name + (writable_ ? "" : " -> fail"));
      return writable_ && values_.erase(name) != 0;
    }

   private:
    bool Set(const std::string& name, const RegistryValue& value, const std::string& line) {
      if (!writable_ || registry_.failingWrites.count(name)) {
        registry_.log_.push_back("reg set " + line + " -> fail");
        return false;
      }
      registry_.log_.push_back("reg set " + line);
      values_[name] = value;
      return true;
    }
    FakeRegistry& registry_;
    Values& values_;
    bool writable_;
  };

  Log& log_;
};

// The log lines of the two named mutexes (app/instance_guard.h): the start
// lock, waited for, and the instance mutex, taken at once; and their release.
inline constexpr const char* kTakeLock = "mutex selvix.exe start wait 5000";
inline constexpr const char* kTakeInstance = "mutex selvix.exe";
inline constexpr const char* kReleaseLock = "release selvix.exe start";
inline constexpr const char* kReleaseInstance = "release selvix.exe";

class FakeSystem : public System {
 public:
  explicit FakeSystem(Log& log) : log_(log) {}

  // What taking the instance mutex ("selvix.exe") comes to, and taking any
  // other (the start lock).
  MutexTaking mutex = MutexTaking::Taken;
  MutexTaking startLock = MutexTaking::Taken;
  std::optional<std::string> windowsDirectory = std::string("C:\\windows");
  std::optional<std::string> systemDirectory = std::string("C:\\windows\\system32");
  std::optional<std::string> desktopDirectory = std::string("C:\\users\\ola\\Desktop");
  std::string executablePath = "C:\\Program Files\\selvix\\selvix.exe";
  ProgramPlace executablePlace = {true, {}, {}};
  // Existing files and their attributes.
  std::map<std::string, std::uint32_t> files;
  // Files that may not be deleted.
  std::set<std::string> undeletable;
  // Files the shell cannot start, though they exist.
  std::set<std::string> unstartable;
  bool underWow64 = false;

  // "mutex NAME", with " wait MS" for a taking that waits.
  MutexTaking TakeMutex(const std::string& name, unsigned waitMs) override {
    log_.push_back("mutex " + name + (waitMs ? " wait " + std::to_string(waitMs) : ""));
    return name == "selvix.exe" ? mutex : startLock;
  }
  void ReleaseMutex(const std::string& name) override { log_.push_back("release " + name); }
  std::optional<std::string> WindowsDirectory() override { return windowsDirectory; }
  std::optional<std::string> SystemDirectory() override { return systemDirectory; }
  std::optional<std::string> DesktopDirectory() override { return desktopDirectory; }
  bool RunsUnderWow64() override { return underWow64; }
  bool FileExists(const std::string& path) override { return files.count(path) != 0; }
  std::uint32_t FileAttributes(const std::string& path) override {
    auto it = files.find(path);
    return it == files.end() ? kInvalidFileAttributes : it->second;
  }
  bool ChangeFileAttributes(const std::string& path, std::uint32_t attributes) override {
    log_.push_back("attributes " + path + " " + Hex(attributes));
    auto it = files.find(path);
    if (it == files.end()) return false;
    it->second = attributes;
    return true;
  }
  bool RemoveFile(const std::string& path) override {
    auto it = files.find(path);
    const bool ok = it != files.end() && !undeletable.count(path) &&
                    !(it->second & kFileAttributeReadOnly);
    log_.push_back("delete " + path + (ok ? "" : " -> fail"));
    if (ok) files.erase(it);
    return ok;
  }
  bool ShellOpen(const std::string& file, const std::string& parameters) override {
    const bool ok = !unstartable.count(file);
    log_.push_back("open " + file + (parameters.empty() ? "" : " " + parameters) +
                   (ok ? "" : " -> fail"));
    return ok;
  }
  std::string ExecutablePath() override { return executablePath; }
  ProgramPlace ExecutablePlace() override { return executablePlace; }
  void Sleep(unsigned milliseconds) override {
    log_.push_back("sleep " + std::to_string(milliseconds));
  }
  std::string machineIdentity;
  std::string MachineIdentity() override { return machineIdentity; }
  std::string computerName = "SALA-101";
  std::string ComputerName() override { return computerName; }

 private:
  Log& log_;
};

class FakeApplication : public Application {
 public:
  explicit FakeApplication(Log& log) : log_(log) {}
  bool showMainWindow = true;  // the core must clear it first
  void SetShowMainWindow(bool show) override { showMainWindow = show; }
  void RequestTerminate() override { log_.push_back("terminate"); }
  void EditHotkeys() override { log_.push_back("hotkeys dialog"); }
  void ShowTrayIcon(bool shown) override {
    log_.push_back(std::string("tray icon ") + (shown ? "on" : "off"));
  }

 private:
  Log& log_;
};

// Standard output and error, each line logged as "out: ..." or "err: ...".
class FakeConsole : public Console {
 public:
  explicit FakeConsole(Log& log) : log_(log) {}
  void Out(const std::string& line) override { log_.push_back("out: " + line); }
  void Error(const std::string& line) override { log_.push_back("err: " + line); }

 private:
  Log& log_;
};

// The running copy as a command handed to it meets it: `answer` gives the
// packed answer, or none when it does not answer in time.
class FakeHandOff : public HandOff {
 public:
  explicit FakeHandOff(Log& log) : log_(log) {}
  std::optional<std::uint32_t> answer;
  std::optional<std::uint32_t> Send(const std::string& text) override {
    log_.push_back("hand off " + text);
    return answer;
  }

 private:
  Log& log_;
};

// The system's hotkeys: combinations ("modifiers:key" in hex) that another
// program holds are refused.
class FakeRegistrar : public HotkeyRegistrar {
 public:
  explicit FakeRegistrar(Log& log) : log_(log) {}
  std::set<std::string> heldElsewhere;
  bool Register(int id, std::uint32_t modifiers, std::uint32_t key) override {
    const std::string combination = Hex(modifiers) + ":" + Hex(key);
    const bool ok = !heldElsewhere.count(combination);
    log_.push_back("hotkey " + std::to_string(id) + " " + combination + (ok ? "" : " -> taken"));
    return ok;
  }
  void Unregister(int id) override { log_.push_back("drop hotkey " + std::to_string(id)); }

 private:
  Log& log_;
};

// The pause timer: a pause started is logged; the test lets it run out.
class FakeTimer : public PauseTimer {
 public:
  explicit FakeTimer(Log& log) : log_(log) {}
  bool running = false;
  void Start(unsigned milliseconds) override {
    running = true;
    log_.push_back("pause " + std::to_string(milliseconds));
  }
  void Stop() override {
    if (running) log_.push_back("pause stopped");
    running = false;
  }

 private:
  Log& log_;
};

// The clock, set by the test.
class FakeClock : public Clock {
 public:
  std::uint64_t now = 1'000'000;
  std::uint64_t Now() const override { return now; }
};

// Sockets: listening is logged; what the program writes to each client is
// kept per client, up to what the client takes, all of it and write by write.
class FakeNetwork : public Network {
 public:
  explicit FakeNetwork(Log& log) : log_(log) {}

  ListenResult result{true, ""};
  NetworkEvents* events = nullptr;
  // What each client was sent, and how much more it takes (none: all).
  std::map<ClientId, std::string> sent;
  std::map<ClientId, std::vector<std::string>> writes;
  std::map<ClientId, std::size_t> room;
  std::set<ClientId> broken;
  std::set<ClientId> closed;

  ListenResult Listen(std::uint16_t port, bool everyAddress, NetworkEvents& to) override {
    log_.push_back("listen " + std::string(everyAddress ? "0.0.0.0" : "127.0.0.1") + ":" +
                   std::to_string(port) + (result.listening ? "" : " -> " + result.reason));
    events = result.listening ? &to : nullptr;
    return result;
  }
  void StopListening() override {
    log_.push_back("stop listening");
    events = nullptr;
  }
  std::size_t Write(ClientId client, std::string_view bytes) override {
    if (broken.count(client)) return kWriteBroken;
    std::size_t taken = bytes.size();
    const auto limit = room.find(client);
    if (limit != room.end()) {
      taken = std::min(taken, limit->second);
      limit->second -= taken;
    }
    sent[client].append(bytes.substr(0, taken));
    if (taken > 0) writes[client].emplace_back(bytes.substr(0, taken));
    return taken;
  }
  void Close(ClientId client) override {
    log_.push_back("close #" + std::to_string(client));
    closed.insert(client);
  }
  // What the client was sent since the last call (its writes too start
  // afresh).
  std::string Take(ClientId client) {
    std::string text = std::move(sent[client]);
    sent[client].clear();
    writes[client].clear();
    return text;
  }

 private:
  Log& log_;
};

// The system's DNS-SD responder: each announcement and withdrawal logged,
// the record as "announce NAME:PORT [key=value, ...]".
class FakeAnnouncer : public Announcer {
 public:
  explicit FakeAnnouncer(Log& log) : log_(log) {}
  bool available = true;  // false: a Windows without the responder
  bool refuses = false;   // the responder refuses every announcement
  std::optional<ServiceRecord> announced;

  bool CanAnnounce() override { return available; }
  bool Announce(const ServiceRecord& record) override {
    std::string line = "announce " + record.instance + ":" + std::to_string(record.port) + " [";
    for (std::size_t i = 0; i < record.text.size(); ++i) {
      line += (i ? ", " : "") + record.text[i].first + "=" + record.text[i].second;
    }
    log_.push_back(line + "]" + (refuses ? " -> refused" : ""));
    if (refuses) return false;
    announced = record;
    return true;
  }
  void Withdraw() override {
    log_.push_back("withdraw" + (announced ? " " + announced->instance : std::string()));
    announced.reset();
  }

 private:
  Log& log_;
};

// The program with its parts in reach, to set up and read states.
class TestProgram : public Program {
 public:
  using Program::Program;
  using Program::application;
  using Program::autostart;
  using Program::dialogs;
  using Program::keeper;
  using Program::link;
  using Program::looks;
  using Program::names;
  using Program::panel;
  using Program::presets;
  using Program::registry;
  using Program::remote;
  using Program::remoteControl;
  using Program::serviceTool;
  using Program::settings;
  using Program::switching;
  using Program::system;
  using Program::tray;
};

// One program over a full set of fakes sharing one log.
}  // namespace selvix::testing

namespace selvix {
// The tests' set-up puts codes and option bytes in place as they are, odd
// values included, without sending anything.
struct SwitchingTestAccess {
  // The code, and the switch as having it.
  static void SetCode(Switching& switching, Channel channel, std::int32_t code) {
    switching.CodeOf(channel) = code;
    switching.sent_[Switching::Index(channel)] = code;
    switching.onSwitch_[Switching::Index(channel)] = code;
  }
  static std::uint8_t& Flag(Switching& switching, Option option) {
    return switching.FlagOf(option);
  }
  static bool& ShownDisconnected(Switching& switching, Channel channel) {
    return switching.shownDisconnected_[Switching::Index(channel)];
  }
};
}  // namespace selvix

namespace selvix::testing {

// A channel's code put in place as the switch has it: `Stan(s, A) = 3`.
class StanSetter {
 public:
  StanSetter(Switching& switching, Channel channel) : switching_(switching), channel_(channel) {}
  StanSetter& operator=(std::int32_t code) {
    SwitchingTestAccess::SetCode(switching_, channel_, code);
    return *this;
  }

 private:
  Switching& switching_;
  Channel channel_;
};
inline StanSetter Stan(Switching& switching, Channel channel) { return {switching, channel}; }
inline std::uint8_t& Flag(Switching& switching, Option option) {
  return SwitchingTestAccess::Flag(switching, option);
}
inline bool& ShownDisconnected(Switching& switching, Channel channel) {
  return SwitchingTestAccess::ShownDisconnected(switching, channel);
}

struct Rig {
  Log log;
  FakeDialogs dialogs{log};
  FakeDriver driver{log};
  FakeRegistry registry{log};
  FakeSystem system{log};
  StatePanel panel;
  FakeApplication application{log};
  FakeNetwork network{log};
  FakeClock clock;
  FakeTimer timer{log};
  FakeAnnouncer announcer{log};
  TestProgram program{
      Platform{registry, dialogs, driver, system, panel, application, network, clock, timer, announcer}};
  FakeConsole console{log};
  FakeHandOff handOff{log};
  TestProgram* timed = &program;  // the program whose pauses the timer counts

  // Opens the link as a start would, then forgets what that logged.
  void OpenLink() {
    program.link.OpenSwitchLink();
    log.clear();
  }
  // The pause under way runs out.
  void Elapse() {
    if (!timer.running) {
      log.push_back("(no pause to run out)");
      return;
    }
    timer.running = false;
    timed->switching.PauseElapsed();
  }
  // Every pause runs out, one after another, until no change is left.
  void ElapseAll() {
    while (timer.running) Elapse();
  }
  // Only the lines that start with `prefix`.
  Log Only(const std::string& prefix) const {
    Log lines;
    for (const std::string& line : log) {
      if (line.starts_with(prefix)) lines.push_back(line);
    }
    return lines;
  }
};

// What a channel's box shows: its caption, " (red)" for a red caption, and the
// input lit, e.g. "Kanał A, 3 lit".
inline std::string LitInputs(const PanelState& state, Channel channel) {
  const std::int32_t lit = state.Look(channel).lit;
  return lit ? std::to_string(lit) + " lit" : "none lit";
}
inline std::string LitInputs(const StatePanel& panel, Channel channel) {
  return LitInputs(panel.State(), channel);
}
inline std::string Look(const PanelState& state, Channel channel) {
  const ChannelLook& look = state.Look(channel);
  return CaptionOf(channel, look) + (look.disconnected ? " (red)" : "") + ", " +
         LitInputs(state, channel);
}
inline std::string Look(const StatePanel& panel, Channel channel) {
  return Look(panel.State(), channel);
}

inline const char* ItemName(CheckItem item) {
  static const char* const kNames[] = {"StartzWin", "StartzWinAuto", "RozA", "RozB",
                                       "wyg",       "razem",         "Zasobnik"};
  return kNames[static_cast<int>(item)];
}
// The checked menu items, in menu order, blank-separated; "" for none.
inline std::string Checks(const PanelState& state) {
  std::string checked;
  for (CheckItem item : {CheckItem::StartzWin, CheckItem::StartzWinAuto, CheckItem::RozA,
                         CheckItem::RozB, CheckItem::wyg, CheckItem::razem,
                         CheckItem::Zasobnik}) {
    if (state.IsChecked(item)) checked += std::string(checked.empty() ? "" : " ") + ItemName(item);
  }
  return checked;
}
inline std::string Checks(const StatePanel& panel) { return Checks(panel.State()); }

// A panel that passes every change on to a StatePanel and also writes it into
// the log, so that panel changes take their place among the other lines.
class TracingPanel : public Panel {
 public:
  TracingPanel(StatePanel& panel, Log& log) : panel_(panel), log_(log) {}

  void ShowChannel(Channel channel, const ChannelLook& look) override {
    if (panel_.State().Look(channel) == look) return;
    panel_.ShowChannel(channel, look);
    log_.push_back("look " + ChannelName(channel) + ": " + Look(panel_, channel));
  }
  void SetChecked(CheckItem item, bool checked) override {
    panel_.SetChecked(item, checked);
    log_.push_back(std::string("check ") + ItemName(item) + (checked ? " on" : " off"));
  }
  void SetEnabled(CheckItem item, bool enabled) override {
    panel_.SetEnabled(item, enabled);
    log_.push_back(std::string("item ") + ItemName(item) + (enabled ? " enabled" : " greyed"));
  }
  int Left() const override { return panel_.Left(); }
  int Top() const override { return panel_.Top(); }
  void SetLeft(int value) override {
    panel_.SetLeft(value);
    log_.push_back("left " + std::to_string(value));
  }
  void SetTop(int value) override {
    panel_.SetTop(value);
    log_.push_back("top " + std::to_string(value));
  }

 private:
  StatePanel& panel_;
  Log& log_;
};

// A rig with a second program, `traced`, that reaches the panel through a
// TracingPanel; the rig's `panel` still holds what is shown.
struct TracingRig : Rig {
  TracingRig() { timed = &traced; }
  TracingPanel tracingPanel{panel, log};
  TestProgram traced{
      Platform{registry, dialogs, driver, system, tracingPanel, application, network, clock, timer, announcer}};

  void OpenTracedLink() {
    traced.link.OpenSwitchLink();
    log.clear();
  }
};

// The values of the Run key.
inline FakeRegistry::Values& RunValues(Rig& rig) {
  return rig.registry.At(RegistryRoot::LocalMachine, kRunKey);
}

// Puts a channel in the state a channel on `code` has: plain caption and its
// input lit for 1-4, red caption and nothing lit for 11-14.
inline void Show(Rig& rig, Channel channel, std::int32_t code) {
  Stan(rig.program.switching, channel) = code;
  ShownDisconnected(rig.program.switching, channel) = Disconnected(code);
  rig.program.looks.ChannelsChanged();
}

// Puts a check item in the state in which the program shows it checked or
// not: the autostart form's mark, the channel's look (its caption with its
// mark), or the option with its mark.
inline void Mark(TestProgram& program, CheckItem item, bool checked) {
  switch (item) {
    case CheckItem::StartzWin:
      program.autostart.Mark(AutostartForm::Plain, checked);
      return;
    case CheckItem::StartzWinAuto:
      program.autostart.Mark(AutostartForm::Automatic, checked);
      return;
    case CheckItem::RozA:
    case CheckItem::RozB: {
      const Channel channel = item == CheckItem::RozA ? Channel::A : Channel::B;
      ShownDisconnected(program.switching, channel) = checked;
      program.looks.ChannelsChanged();
      return;
    }
    case CheckItem::wyg:
    case CheckItem::razem:
      program.switching.SetOption(item == CheckItem::wyg ? Option::Blanking : Option::Together,
                                  checked);
      program.panel.SetChecked(item, checked);
      return;
    case CheckItem::Zasobnik:
      program.panel.SetChecked(item, checked);
      return;
  }
}

// The text of the RegistryError that `step` raises; "(no error)" when it
// raises none.
template <typename Step>
std::string RegistryFailure(Step&& step) {
  try {
    step();
  } catch (const RegistryError& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace selvix::testing
