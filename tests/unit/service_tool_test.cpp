/*
 * Runs the start-up question about an unprogrammed controller and the menu command for the same
 * tool against a rig of fakes. Dialogs, driver calls, shell starts, registry writes and
 * termination go into one shared log, so comparing it checks their order as well as their
 * presence. Both ways close the link, look for the tool in the Windows directory and start it, but
 * they differ in what a failed close means and in when a missing tool is reported. Answers, files
 * and failures have to be put into the rig before the call under test. The later tests go on using
 * the program after a failed handover to show that it keeps working with the link down.
 */
#include "app/service_tool.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "fakes.h"

namespace selvix::testing {
namespace {

const char* const kQuestion =
    "question [Uwaga !!! prawdopodobnie niezaprogramowana pamięć EEPROM...]: "
    "Urządzenie podłączone do portu USB zostało rozpoznane i działa poprawnie\n"
    "ale nie jest to przeznaczony do współpracy z tym programem przełącznik\n"
    "video lub jego pamięć EEPROM nie została jeszcze zaprogramowana.\n\n"
    "Czy chcesz uruchomić narzędzie serwisowe i wykonać\n"
    "programowanie pamięci w układzie ? ";
const char* const kNoValidData =
    "box: Brak poprawnych danych w pamięci EEPROM urządzenia.\n"
    "Program uruchomi się, lecz funkcje związane z komunikacją\n"
    "przez USB zostaną wyłączone !!!";
const char* const kToolMissing = "box: Brak pliku MProg.exe !!!";
const char* const kReconnect =
    "box: Uwaga !!! Aby zmiany dokonane w konfiguracji urządzenia\n"
    "odniosły skutek musi ono zostać ponownie rozpoznane\n"
    "przez system.\n\n"
    "Należy odłączyć przewód USB od komputera, podłączyć go\n"
    "ponownie i powtórzyć procedurę instalacji sterowników za\n"
    "pomocą systemowego kreatora.";
// The three close failures differ by one letter or one space. Keep the texts exactly as they are:
// the difference is what tells, in a log comparison, which branch reported the failure.
const char* const kCloseFailedAfterNo = "box: Błąd w komunikacji ze sprzetem...FT_Close";
const char* const kCloseFailed = "box: Błąd w komunikacji ze sprzętem...FT_Close";
const char* const kCloseFailedBeforeTool = "box: Błąd w komunikacji ze sprzętem ...FT_Close";
// The same spelling, forward slash included, is the key in the fake file list and in the list of
// unstartable files, and it recurs in both open entries below. Change them together.
const char* const kTool = "C:\\windows/MProg.exe";
const char* const kOpenTool = "open C:\\windows/MProg.exe";
const char* const kOpenToolFails = "open C:\\windows/MProg.exe -> fail";

// A rig on which only an unprogrammed controller answers, opened as the
// start-up opens it.
struct UnprogrammedRig : Rig {
  // The link tries the switch's own description first and then this one, which leaves two open
  // entries in the log. Clearing them lets the expected logs begin with the question.
  UnprogrammedRig() {
    driver.attached = {"USB <-> Serial"};
    program.link.OpenSwitchLink();
    log.clear();
  }
};

// --- The question at start-up ---

TEST(UnprogrammedControllerDialogue, EachAnswerAndOutcome) {
  struct Case {
    const char* name;
    bool yes;
    bool toolPresent;
    bool closeFails;
    Log log;  // after the question
    bool handedOver;
    // Defaulted, so only the row in which the shell refuses the tool has to spell it out.
    bool startFails = false;
  };
  // With the answer yes, the tool is looked for before the link is closed: when it is missing, the
  // box comes before FT_Close. When it is there, the close comes first, and a failing close ends
  // the attempt without any open entry, so the controller is not handed over.
  const Case cases[] = {
      {"no", false, true, false, {kNoValidData, "FT_Close"}, false},
      {"no, close fails",
       false,
       true,
       true,
       {kNoValidData, "FT_Close -> fail", kCloseFailedAfterNo},
       false},
      {"yes, tool missing", true, false, false, {kToolMissing, "FT_Close"}, false},
      {"yes, tool missing, close fails",
       true,
       false,
       true,
       {kToolMissing, "FT_Close -> fail", kCloseFailed},
       false},
      {"yes, close fails", true, true, true, {"FT_Close -> fail", kCloseFailedBeforeTool}, false},
      {"yes", true, true, false, {"FT_Close", kOpenTool, kReconnect}, true},
      // The link is closed before the start; a tool that does not start is
      // then reported as missing.
      {"yes, tool does not start",
       true,
       true,
       false,
       {"FT_Close", kOpenToolFails, kToolMissing},
       false,
       true},
  };
  for (const Case& c : cases) {
    // Each row needs its own rig, because the log, the link state and the window flag would
    // otherwise carry over from the row before.
    UnprogrammedRig rig;
    rig.dialogs.answers = {c.yes};
    if (c.toolPresent) rig.system.files[kTool] = 0;
    if (c.startFails) rig.system.unstartable.insert(kTool);
    // Set after the rig has opened its link; the single close of the dialogue is then the one that
    // fails.
    if (c.closeFails) rig.driver.failFrom["FT_Close"] = 1;

    EXPECT_EQ(rig.program.serviceTool.UnprogrammedControllerDialogue(), c.handedOver) << c.name;

    // The question comes first whatever the answer, so the rows leave it out and it is put in
    // front here.
    Log expected{kQuestion};
    expected.insert(expected.end(), c.log.begin(), c.log.end());
    EXPECT_EQ(rig.log, expected) << c.name;
    // The window is kept from showing only when the tool is handed the controller.
    EXPECT_EQ(rig.application.showMainWindow, !c.handedOver) << c.name;
    // Holds for every row, also where FT_Close failed: the program gives the link up regardless of
    // the driver's result.
    EXPECT_FALSE(rig.program.link.DeviceReady()) << c.name;
  }
}

// Without the directory no path to the tool can be formed. The course is the same as for an absent
// file, and the link is still closed after the box.
TEST(UnprogrammedControllerDialogue, NoWindowsDirectoryCountsAsTheToolMissing) {
  UnprogrammedRig rig;
  rig.dialogs.answers = {true};
  rig.system.windowsDirectory.reset();
  EXPECT_FALSE(rig.program.serviceTool.UnprogrammedControllerDialogue());
  EXPECT_EQ(rig.log, (Log{kQuestion, kToolMissing, "FT_Close"}));
}

TEST(UnprogrammedControllerDialogue, HandingOverEndsTheStartUpBeforeAutostartAndSettings) {
  Rig rig;
  rig.driver.attached = {"USB <-> Serial"};
  rig.dialogs.answers = {true};
  rig.system.files[kTool] = 0;
  rig.registry.At(RegistryRoot::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion\\Run")
      ["selvix"] = Dword(1);  // reading it would fail

  rig.program.StartUp(Mode::Normal);

  // The lock is released before the controller is tried, so it is not held while the question
  // waits for an answer. Termination is the last entry, and no registry write appears before it.
  EXPECT_EQ(rig.log, (Log{kTakeLock, kTakeInstance, kReleaseLock, "FT_OpenEx selvix 2 -> fail",
                          "FT_OpenEx USB <-> Serial 2", kQuestion, "FT_Close", kOpenTool,
                          kReconnect, "terminate"}));
  EXPECT_FALSE(rig.application.showMainWindow);
  EXPECT_FALSE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix"));
  EXPECT_EQ(Checks(rig.panel), "");
}

// A tool that the shell cannot start takes the missing tool's course: the
// start-up goes on with the window, the settings and the link down.
TEST(UnprogrammedControllerDialogue, AToolThatDoesNotStartGoesOnLikeAMissingTool) {
  // False leaves the file out, true puts it there but makes the shell refuse it. Everything after
  // the start-up must look the same apart from the open entry.
  for (bool present : {false, true}) {
    Rig rig;
    rig.driver.attached = {"USB <-> Serial"};
    rig.dialogs.answers = {true};
    if (present) {
      rig.system.files[kTool] = 0;
      rig.system.unstartable.insert(kTool);
    }

    rig.program.StartUp(Mode::Normal);

    // The question is logged under its own word, so filtering on box leaves just the report of the
    // missing tool.
    EXPECT_EQ(rig.Only("box"), (Log{kToolMissing})) << present;
    EXPECT_EQ(rig.Only("open"), present ? Log{kOpenToolFails} : Log{}) << present;
    // One close in both passes, though at different moments: after the box when the file is
    // absent, before the open when it is there. The filter hides that difference on purpose of
    // comparing both passes alike.
    EXPECT_EQ(rig.Only("FT_Close"), (Log{"FT_Close"})) << present;
    EXPECT_EQ(rig.Only("terminate"), Log{}) << present;
    EXPECT_TRUE(rig.application.showMainWindow) << present;
    EXPECT_TRUE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix"))
        << present;

    // A click reaches no switch and shows nothing (the codes are stored).
    rig.log.clear();
    rig.program.InputClick(Channel::A, 3);
    EXPECT_EQ(rig.Only("FT_"), Log{}) << present;
    EXPECT_EQ(rig.Only("box"), Log{}) << present;
  }
}

TEST(UnprogrammedControllerDialogue, AnsweringNoStartsWithTheWindowAndSendsNothing) {
  Rig rig;
  rig.driver.attached = {"USB <-> Serial"};
  rig.dialogs.answers = {false};

  rig.program.StartUp(Mode::Normal);

  // The two opens and the close are the whole driver traffic. Loading the settings applies both
  // channel codes afterwards, yet no FT_Write follows, because the link is already down.
  EXPECT_EQ(rig.Only("FT_"), (Log{"FT_OpenEx selvix 2 -> fail", "FT_OpenEx USB <-> Serial 2",
                                  "FT_Close"}));
  EXPECT_EQ(rig.Only("box"), (Log{kNoValidData}));
  EXPECT_EQ(rig.Only("terminate"), Log{});
  EXPECT_TRUE(rig.application.showMainWindow);
  // The settings were loaded all the same.
  EXPECT_TRUE(rig.registry.Has(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix"));

  rig.log.clear();
  rig.program.InputClick(Channel::A, 3);
  EXPECT_EQ(rig.Only("FT_"), Log{});
  EXPECT_EQ(rig.Only("box"), Log{});
  // The click is kept in the program's state although no byte went out, so the code can still be
  // saved on close.
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 3);
}

// --- The "MProg" menu command ---

enum class LinkBefore { Ready, NotConfigured, Down };

// Here the link is closed before the tool is looked for, so it ends up down even when the tool is
// missing. A failing close is reported but does not stop the command: with the tool present it
// goes on to the open, the reconnect notice and termination, whereas the start-up question gives
// up at that point.
TEST(ProgramEEPRMa1Click, ClosesAReadyLinkAndHandsOverWhenTheToolIsThere) {
  struct Case {
    const char* name;
    LinkBefore link;
    bool closeFails;
    bool toolPresent;
    Log log;
    bool startFails = false;
  };
  const Case cases[] = {
      {"ready, tool", LinkBefore::Ready, false, true,
       {"FT_Close", kOpenTool, kReconnect, "terminate"}},
      // A tool that does not start is reported as missing; the link that was
      // closed stays closed.
      {"ready, tool does not start", LinkBefore::Ready, false, true,
       {"FT_Close", kOpenToolFails, kToolMissing}, true},
      {"down, tool does not start", LinkBefore::Down, false, true,
       {kOpenToolFails, kToolMissing}, true},
      {"ready, close fails, tool", LinkBefore::Ready, true, true,
       {"FT_Close -> fail", kCloseFailed, kOpenTool, kReconnect, "terminate"}},
      {"ready, tool missing", LinkBefore::Ready, false, false, {"FT_Close", kToolMissing}},
      {"ready, close fails, tool missing", LinkBefore::Ready, true, false,
       {"FT_Close -> fail", kCloseFailed, kToolMissing}},
      // A handle left open by a configuration that failed is closed too: the
      // tool could not open the controller beside it.
      {"not configured, tool", LinkBefore::NotConfigured, false, true,
       {"FT_Close", kOpenTool, kReconnect, "terminate"}},
      {"not configured, tool missing", LinkBefore::NotConfigured, false, false,
       {"FT_Close", kToolMissing}},
      {"not configured, close fails, tool", LinkBefore::NotConfigured, true, true,
       {"FT_Close -> fail", kCloseFailed, kOpenTool, kReconnect, "terminate"}},
      {"down, tool", LinkBefore::Down, false, true, {kOpenTool, kReconnect, "terminate"}},
      {"down, tool missing", LinkBefore::Down, false, false, {kToolMissing}},
  };
  for (const Case& c : cases) {
    Rig rig;
    // This must be set before the link is opened. The open itself succeeds and the failure comes
    // during configuration, which leaves a handle that is open but not ready.
    if (c.link == LinkBefore::NotConfigured) rig.driver.failFrom["FT_SetBitMode"] = 1;
    // With nothing attached no open succeeds, so there is no handle, and the rows for this state
    // contain no FT_Close.
    if (c.link == LinkBefore::Down) rig.driver.attached.clear();
    // The expected logs begin with the command's own first entry, so opening the link here must
    // leave nothing in the log.
    rig.OpenLink();
    if (c.closeFails) rig.driver.failFrom["FT_Close"] = 1;
    if (c.toolPresent) rig.system.files[kTool] = 0;
    if (c.startFails) rig.system.unstartable.insert(kTool);

    rig.program.ProgramEEPRMa1Click();

    EXPECT_EQ(rig.log, c.log) << c.name;
    EXPECT_FALSE(rig.program.link.DeviceReady()) << c.name;
  }
}

TEST(ProgramEEPRMa1Click, WithTheToolMissingTheProgramGoesOnWithTheLinkDown) {
  Rig rig;
  rig.OpenLink();
  rig.program.ProgramEEPRMa1Click();
  rig.log.clear();

  // Channel A starts on input 1, so disconnecting it gives 1 + 10 = 11. Both clicks change the
  // stored codes, while the empty log shows that neither a byte nor an error box resulted.
  rig.program.InputClick(Channel::B, 2);
  rig.program.RozAClick();
  EXPECT_EQ(rig.log, Log{});
  EXPECT_EQ(rig.program.switching.Code(Channel::A), 11);
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 2);

  // A second command finds nothing left to close.
  rig.program.ProgramEEPRMa1Click();
  // No FT_Close this time: the first command already gave up the handle, and closing it twice
  // would show here.
  EXPECT_EQ(rig.log, (Log{kToolMissing}));
}

TEST(ProgramEEPRMa1Click, WithTheToolNotStartedTheProgramGoesOnWithTheLinkDown) {
  Rig rig;
  rig.OpenLink();
  rig.system.files[kTool] = 0;
  rig.system.unstartable.insert(kTool);
  rig.program.ProgramEEPRMa1Click();
  rig.log.clear();

  rig.program.InputClick(Channel::B, 2);
  EXPECT_EQ(rig.log, Log{});
  EXPECT_EQ(rig.program.switching.Code(Channel::B), 2);

  // The tool that starts now hands over, with nothing left to close.
  rig.system.unstartable.clear();
  // The file was there all along, so lifting the refusal is enough. This shows that a failed start
  // leaves nothing behind that blocks a later attempt.
  rig.program.ProgramEEPRMa1Click();
  EXPECT_EQ(rig.log, (Log{kOpenTool, kReconnect, "terminate"}));
}

TEST(ProgramEEPRMa1Click, HandingOverSavesNothing) {
  Rig rig;
  // A reference into the fake registry, not a copy, so the checks at the end read what is stored
  // after the command.
  auto& settings = rig.registry.At(RegistryRoot::CurrentUser, "Software\\TAVERON\\selvix");
  settings = {{"Wygaszenie", Dword(0)}, {"Razem", Dword(0)},         {"StanA", Dword(2)},
              {"StanB", Dword(3)},      {"Pozycja_gora", Dword(50)}, {"Pozycja_lewo", Dword(60)}};
  rig.OpenLink();
  rig.system.files[kTool] = 0;
  // The codes and the position are set to values unlike the stored ones. An ordinary close would
  // write 4, 14 and 10 over 2, 3 and 60, so any save on this path would be noticed.
  Stan(rig.program.switching, Channel::A) = 4;
  Stan(rig.program.switching, Channel::B) = 14;
  rig.panel.SetLeft(10);

  rig.program.ProgramEEPRMa1Click();

  EXPECT_EQ(rig.Only("reg"), Log{});
  EXPECT_EQ(settings["StanA"].dword, 2);
  EXPECT_EQ(settings["StanB"].dword, 3);
  EXPECT_EQ(settings["Pozycja_lewo"].dword, 60);
}

}  // namespace
}  // namespace selvix::testing
