// Host tests of the simulator's commands: reading the control file's lines,
// and what each command does to the device.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "control_command.h"
#include "fault_plan.h"
#include "sim_device.h"

namespace {

using sim::Call;
using sim::CommandKind;

// Each row goes through ParseCommand and back through CommandText, so text is the line in its
// plain form. Blanks around the line and a trailing '\r' are dropped, and the blanks or tab
// between words become one space. Spaces inside a description stay: "plug  USB <-> Serial " gives
// the description "USB <-> Serial".
TEST(Commands, LinesAreReadAsCommands) {
  struct Case {
    const char* line;
    CommandKind kind;
    const char* description;
    std::optional<Call> call;
    const char* text;  // CommandText of what was read
    bool quiet = false;
  };
  const Case cases[] = {
      {"pull", CommandKind::kPull, "", std::nullopt, "pull"},
      {"  pull \t\r", CommandKind::kPull, "", std::nullopt, "pull"},
      {"plug", CommandKind::kPlug, "", std::nullopt, "plug"},
      {"plug  USB <-> Serial ", CommandKind::kPlug, "USB <-> Serial", std::nullopt,
       "plug USB <-> Serial"},
      {"fail-next", CommandKind::kFailNext, "", std::nullopt, "fail-next"},
      {"fail-next FT_Write", CommandKind::kFailNext, "", Call::Write, "fail-next FT_Write"},
      {"fail-next\tFT_OpenEx", CommandKind::kFailNext, "", Call::OpenEx, "fail-next FT_OpenEx"},
      {"quiet pull", CommandKind::kPull, "", std::nullopt, "quiet pull", true},
      {"quiet  plug selvix", CommandKind::kPlug, "selvix", std::nullopt, "quiet plug selvix", true},
  };
  for (const Case& c : cases) {
    const sim::ReadLine read = sim::ParseCommand(c.line);
    // This has to stop the test, because the checks below look inside the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(read.command.has_value()) << c.line;
    EXPECT_TRUE(read.error.empty()) << c.line;
    EXPECT_EQ(read.command->kind, c.kind) << c.line;
    EXPECT_EQ(read.command->description, c.description) << c.line;
    EXPECT_EQ(read.command->call, c.call) << c.line;
    EXPECT_EQ(sim::CommandText(*read.command), c.text) << c.line;
    EXPECT_EQ(read.command->quiet, c.quiet) << c.line;
  }
}

// A line that says nothing gives neither a command nor an error, so a reader can tell it from a
// line that was not understood. The first loop holds the silent lines, also with blanks before the
// '#', and the second the lines that must be reported.
TEST(Commands, BlankAndCommentLinesSayNothingAndOthersAreErrors) {
  for (const char* line : {"", "   ", "\r", "# pull", "  # plug"}) {
    const sim::ReadLine read = sim::ParseCommand(line);
    EXPECT_FALSE(read.command.has_value()) << line;
    EXPECT_TRUE(read.error.empty()) << line;
  }
  // The whole error text is compared, so a change of wording in the parser shows up here. Words
  // match by exact case ("Pull" is unknown), the ":2" count that FaultPlan::Parse accepts is
  // refused after fail-next, and quiet may stand only once and only before pull or plug.
  const std::pair<const char*, const char*> errors[] = {
      {"Pull", "unknown command \"Pull\""},
      {"unplug", "unknown command \"unplug\""},
      {"pull now", "pull takes nothing after it"},
      {"fail-next FT_Wrte", "unknown call \"FT_Wrte\""},
      {"fail-next FT_Write:2", "unknown call \"FT_Write:2\""},
      {"quiet", "quiet goes before pull or plug"},
      {"quiet fail-next", "quiet goes before pull or plug"},
      {"quiet quiet pull", "quiet goes before pull or plug"},
  };
  for (const auto& [line, error] : errors) {
    const sim::ReadLine read = sim::ParseCommand(line);
    EXPECT_FALSE(read.command.has_value()) << line;
    EXPECT_EQ(read.error, error) << line;
  }
}

// One device goes through all the steps, so their order matters: each outcome depends on the state
// the steps before it left. It starts plugged in as "selvix", which is why the first plug changes
// nothing.
TEST(Commands, ApplyingThemChangesTheDeviceAndSaysWhat) {
  sim::Device device(true, "selvix", sim::FaultPlan());
  struct Step {
    const char* line;
    const char* outcome;
    sim::DeviceChange change;
  };
  // A change is reported only when the cable really moves, so a repeated plug or pull gives kNone.
  // A plug without a description keeps the last one, and fail-next leaves the cable alone and so
  // gives kNone as well.
  const Step steps[] = {
      {"plug", "no change (already plugged in)", sim::DeviceChange::kNone},
      {"pull", "pulled out", sim::DeviceChange::kRemoved},
      {"pull", "no change (already pulled out)", sim::DeviceChange::kNone},
      {"plug", "plugged in as \"selvix\"", sim::DeviceChange::kArrived},
      {"pull", "pulled out", sim::DeviceChange::kRemoved},
      {"plug USB <-> Serial", "plugged in as \"USB <-> Serial\"", sim::DeviceChange::kArrived},
      {"fail-next", "the next driver call fails", sim::DeviceChange::kNone},
      {"fail-next FT_SetBitMode", "the next FT_SetBitMode fails", sim::DeviceChange::kNone},
  };
  for (const Step& step : steps) {
    const sim::ReadLine read = sim::ParseCommand(step.line);
    ASSERT_TRUE(read.command.has_value()) << step.line;
    const sim::Applied applied = sim::Apply(device, *read.command);
    EXPECT_EQ(applied.outcome, step.outcome) << step.line;
    EXPECT_EQ(applied.change, step.change) << step.line;
  }
  EXPECT_TRUE(device.plugged());
  EXPECT_EQ(device.description(), "USB <-> Serial");
  // The two fail-next commands are counted apart, one for whichever call comes next and one for
  // FT_SetBitMode. No driver call is made in this test, so neither has been used up.
  EXPECT_EQ(device.pending_any(), 1);
  EXPECT_EQ(device.pending(Call::SetBitMode), 1);
}

TEST(ControlFile, OnlyCompleteLinesAreTaken) {
  std::vector<std::string> lines;
  // The 12 bytes are 5 for "pull\n", 6 for "plug\r\n" and 1 for the empty line. The '\r' and the
  // line breaks count as taken although they are not in lines, so the caller can go on from
  // exactly that offset.
  EXPECT_EQ(sim::TakeCompleteLines("pull\nplug\r\n\nfail-ne", &lines), 12u);
  EXPECT_EQ(lines, (std::vector<std::string>{"pull", "plug", ""}));
  // The rest is taken once its line is complete.
  lines.clear();
  EXPECT_EQ(sim::TakeCompleteLines("fail-next\n", &lines), 10u);
  EXPECT_EQ(lines, std::vector<std::string>{"fail-next"});
  lines.clear();
  // Without a line break nothing is taken and nothing is added, whether the text is empty or holds
  // a whole word such as "pull" that may still grow.
  EXPECT_EQ(sim::TakeCompleteLines("", &lines), 0u);
  EXPECT_EQ(sim::TakeCompleteLines("pull", &lines), 0u);
  EXPECT_TRUE(lines.empty());
}

// Only the last dot of the file name starts the extension: "archive.tar.log" keeps its ".tar". A
// dot in a folder name does not count, so "a.folder\log" has no extension and gets ".control"
// added. Both kinds of slash end a folder name.
TEST(ControlFile, LiesBesideTheLogUnderTheLogsName) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"Z:\\work\\build\\run\\switch.log", L"Z:\\work\\build\\run\\switch.control"},
      {L"C:\\tests\\sim.log", L"C:\\tests\\sim.control"},
      {L"ftd2xx-sim.log", L"ftd2xx-sim.control"},
      {L"C:\\a.folder\\log", L"C:\\a.folder\\log.control"},
      {L"/tmp/a.b/c", L"/tmp/a.b/c.control"},
      {L"C:\\x\\archive.tar.log", L"C:\\x\\archive.tar.control"},
  };
  for (const auto& [log, control] : cases) EXPECT_EQ(sim::ControlPathBeside(log), control);
}

}  // namespace
