#include "app/startup.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "settings/registry_access.h"

namespace selvix::testing {
namespace {

TEST(ModeFromArguments, OnlyASingleExactWordSelectsItsMode) {
  const std::pair<std::vector<std::string>, Mode> cases[] = {
      {{}, Mode::Normal},
      {{"auto"}, Mode::Auto},
      {{"uninstal"}, Mode::Uninstall},
      {{"Auto"}, Mode::Normal},
      {{"AUTO"}, Mode::Normal},
      {{"uninstall"}, Mode::Normal},
      {{"Uninstal"}, Mode::Normal},
      {{"auto", "x"}, Mode::Normal},
      {{"uninstal", "uninstal"}, Mode::Normal},
      {{"auto "}, Mode::Normal},
      {{""}, Mode::Normal},
      {{"other"}, Mode::Normal},
  };
  for (const auto& [arguments, mode] : cases) {
    std::string shown;
    for (const std::string& a : arguments) shown += "[" + a + "]";
    EXPECT_EQ(ModeFromArguments(arguments), mode) << shown;
  }
}

TEST(ArgumentsOf, ControlCharactersSeparateLikeBlanksAndQuotesGroup) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"selvix.exe", {}},
      {"selvix.exe auto", {"auto"}},
      {"selvix.exe auto\r", {"auto"}},
      {"selvix.exe\tauto\r\n", {"auto"}},
      {"\"C:\\Program Files\\selvix\\selvix.exe\" auto", {"auto"}},
      {"\"C:\\Program Files\\selvix\\selvix.exe\"\x01uninstal\x1f", {"uninstal"}},
      {"selvix.exe \"auto\"", {"auto"}},
      {"selvix.exe au\"to\"", {"auto"}},
      {"selvix.exe \"auto x\"", {"auto x"}},
      {"selvix.exe \"\"", {""}},
      {"selvix.exe auto\x7f", {"auto\x7f"}},
      {"selvix.exe  auto   x ", {"auto", "x"}},
      {"selvix.exe Przełącz\rauto", {"Przełącz", "auto"}},
      {"", {}},
  };
  for (const auto& [commandLine, arguments] : cases) {
    EXPECT_EQ(ArgumentsOf(commandLine), arguments) << commandLine;
  }
  EXPECT_EQ(ModeFromArguments(ArgumentsOf("selvix.exe auto\r")), Mode::Auto);
}

TEST(StartUp, NormalStartOpensTheSwitchReadsTheSettingsAndShowsTheWindow) {
  Rig rig;
  rig.program.StartUp(Mode::Normal);
  EXPECT_TRUE(rig.application.showMainWindow);
  EXPECT_EQ(rig.Only("terminate"), Log{});
  EXPECT_EQ(rig.Only("FT_"), (Log{"FT_OpenEx selvix 2", "FT_ResetDevice", "FT_SetDivisor 2048",
                                  "FT_SetBitMode FF 1", "FT_Write FF", "FT_Write FF"}));
  // The start lock is let go of before any of the start-up's work, so that a
  // command given meanwhile is not kept waiting.
  EXPECT_EQ(Log(rig.log.begin(), rig.log.begin() + 4),
            (Log{kTakeLock, kTakeInstance, kReleaseLock, "FT_OpenEx selvix 2"}));
}

// Once the window form has started, every change of the channels is stored
// at once (a run killed before its close loses nothing); a write that fails
// there shows nothing. The start-up's own load stores as it always did.
TEST(StartUp, EveryChangeAfterTheStartIsStoredAtOnceAndSilently) {
  Rig rig;
  rig.program.StartUp(Mode::Normal);
  rig.log.clear();

  rig.program.InputClick(Channel::A, 2);
  rig.program.DisconnectToggle(Channel::B);
  rig.program.switching.Route(Channel::B, 4, Origin::Elsewhere);
  EXPECT_EQ(rig.Only("reg "), (Log{"reg set StanA = 2", "reg set StanB = 1", "reg set StanA = 2",
                                   "reg set StanB = 11", "reg set StanA = 2", "reg set StanB = 4"}));
  EXPECT_EQ(rig.Only("box"), Log{});

  rig.registry.failingWrites = {"StanA", "StanB"};
  rig.log.clear();
  rig.program.InputClick(Channel::A, 3);
  EXPECT_EQ(rig.Only("box"), Log{});
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 3);
}

TEST(StartUp, AutoModeStoresNothingAfterItsLoad) {
  Rig rig;
  rig.program.StartUp(Mode::Auto);
  rig.log.clear();
  rig.program.InputClick(Channel::A, 2);
  EXPECT_EQ(rig.Only("reg "), Log{});
}

TEST(StartUp, AutoModeRunsEveryStepThenEndsWithoutTheWindow) {
  Rig rig;
  rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix") = {
      {"StanA", Dword(2)}, {"StanB", Dword(13)}};
  rig.program.StartUp(Mode::Auto);
  EXPECT_FALSE(rig.application.showMainWindow);
  EXPECT_EQ(rig.log.back(), "terminate");
  EXPECT_EQ(rig.Only("FT_Write"), (Log{"FT_Write FB", "FT_Write E3"}));
}

// A copy under the same token finds the instance mutex held; one under
// another token (an elevated copy) is denied it; a command that works alone
// and does not end within the wait keeps the start lock.
TEST(StartUp, ASecondCopyShowsItsBoxAndTouchesNothing) {
  struct Case {
    const char* name;
    MutexTaking lock, instance;
    Log claim;
  };
  const Case cases[] = {
      {"a copy runs", MutexTaking::Taken, MutexTaking::HeldElsewhere,
       {kTakeLock, kTakeInstance, kReleaseLock}},
      {"a copy under another token", MutexTaking::Taken, MutexTaking::AccessDenied,
       {kTakeLock, kTakeInstance, kReleaseLock}},
      {"a command alone too long", MutexTaking::HeldElsewhere, MutexTaking::Taken, {kTakeLock}},
  };
  for (const Case& c : cases) {
    for (Mode mode : {Mode::Normal, Mode::Auto, Mode::Uninstall}) {
      Rig rig;
      rig.system.startLock = c.lock;
      rig.system.mutex = c.instance;
      rig.system.files["C:\\windows\\MProg.exe"] = 0;
      rig.program.StartUp(mode);
      Log expected = c.claim;
      expected.insert(expected.end(), {"info box: Program jest już uruchomiony !!!", "terminate"});
      EXPECT_EQ(rig.log, expected) << c.name;
      EXPECT_FALSE(rig.application.showMainWindow) << c.name;
      EXPECT_TRUE(rig.registry.keys.empty()) << c.name;
    }
  }
}

// After waiting for a command that worked alone, or with a start lock it may
// not have, a start goes on as the first copy.
TEST(StartUp, AfterTheWaitOrWithoutTheLockItStartsAsTheFirstCopy) {
  struct Case {
    const char* name;
    MutexTaking lock;
    Log claim;
  };
  const Case cases[] = {
      {"lock taken", MutexTaking::Taken, {kTakeLock, kTakeInstance, kReleaseLock}},
      {"lock denied", MutexTaking::AccessDenied, {kTakeLock, kTakeInstance}},
      {"lock failed", MutexTaking::Failed, {kTakeLock, kTakeInstance}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.system.startLock = c.lock;
    rig.program.StartUp(Mode::Normal);
    EXPECT_TRUE(rig.application.showMainWindow) << c.name;
    Log expected = c.claim;
    expected.push_back("FT_OpenEx selvix 2");
    EXPECT_EQ(Log(rig.log.begin(), rig.log.begin() + expected.size()), expected) << c.name;
  }
}

TEST(StartUp, UninstallModeNeverOpensTheSwitchNorReadsTheSettings) {
  Rig rig;
  rig.program.StartUp(Mode::Uninstall);
  EXPECT_EQ(rig.Only("FT_"), Log{});
  EXPECT_FALSE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix"));
  EXPECT_EQ(rig.log.back(), "terminate");
  EXPECT_FALSE(rig.application.showMainWindow);
}

TEST(StartUp, NoDeviceStillStartsWithTheWindow) {
  Rig rig;
  rig.driver.attached.clear();
  rig.program.StartUp(Mode::Normal);
  EXPECT_TRUE(rig.application.showMainWindow);
  EXPECT_EQ(rig.Only("FT_Write"), Log{});
  EXPECT_EQ(rig.Only("box").size(), 1u);
}

TEST(StartUp, ARegistryFailureEscapesAfterWhatWasDone) {
  Rig rig;
  rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix") = {
      {"StanA", Sz("1")}};
  EXPECT_THROW(
      {
        try {
          rig.program.StartUp(Mode::Normal);
        } catch (const RegistryError& e) {
          EXPECT_STREQ(e.what(), "Invalid data type for 'StanA'");
          throw;
        }
      },
      RegistryError);
  EXPECT_FALSE(rig.application.showMainWindow);
  EXPECT_EQ(rig.Only("terminate"), Log{});
}

}  // namespace
}  // namespace selvix::testing
