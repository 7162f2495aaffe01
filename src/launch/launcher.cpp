/*
 * Starts a viewer or the Custom App on a report through the interpreter and turns the outcome into
 * text for the user. The program to start travels in the shared state: a button's check, or
 * LaunchCustomApp itself, stores Launch_Path, and LaunchCommandLine reads it back. LaunchViewer
 * does not run the button's check, so that has to come first. LastCommandFailure looks at the
 * runner's last outcome, so it has to follow ExecCmd with no other command in between.
 */
#include "launch/launcher.h"

#include <sys/stat.h>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "launch/locator.h"
#include "listing/compressor.h"
#include "listing/exact_short_path.h"
#include "platform/drives.h"
#include "platform/text.h"
#include "report/inventory_run.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

// From this size on (about 40,000 rows) an HTML report takes a browser
// minutes and gigabytes of memory: Chromium shows the first rows at once,
// but needs 2.5 GB for 40,000 rows and 6.7 GB for 100,000, and had not
// loaded 1,000,000 rows after a quarter of an hour.
constexpr uint64_t kLargeHtmlReport = 10'000'000;
constexpr const char* kLargeHtmlReportWords =
    " MB: a browser takes minutes and gigabytes of memory for it. Excel or Lotus 1-2-3 show "
    "the same table as a workbook.";

}  // namespace

const ViewerButton kExcelButton = {Excel_Check, Text_Report_Name, "Excel not found on C: Drive."};
const ViewerButton kNetscapeButton = {Netscape_Check, Html_Report_Name,
                                      "Netscape not found on C: Drive."};
const ViewerButton kLotusButton = {Lotus_123_Check, Text_Report_Name,
                                   "Lotus 1-2-3 not found on C: Drive."};
const ViewerButton kIeButton = {MS_IE_Check, Html_Report_Name,
                                "Internet Explorer not found on C: Drive."};

std::string LaunchCommandLine(const std::string& report) {
  const Shared_State& st = SharedState();
  // Nothing is quoted here, so Launch_Path has to be one word without blanks, and
  // Short_Program_Dir has to end in a backslash because the report name follows it directly.
  return std::string(Interpreter_Prefix) + st.Launch_Path + " " + st.Short_Program_Dir + report;
}

Status LaunchCustomApp(ExecContext& exec, const std::string& report) {
  Shared_State& st = SharedState();
  // Without a Custom App the status box's "Select a Custom App first." says it all.
  if (st.App_File_Name.empty() || st.App_Dir.empty()) return Status::Ok();
  const std::string app_dos = st.App_Dir + st.App_File_Name;
  Result<std::string> host = exec.drives.ToHost(app_dos);
  if (!host.ok()) return Status::Fail(ShowControlCharacters(app_dos) + " cannot be found");
  // Compressor rewrites Current_Dir in place, so it gets a copy and App_Dir keeps the chosen
  // directory for the next launch.
  st.Current_Dir = st.App_Dir;
  Status s = Compressor(exec);
  if (!s.ok()) return s;
  // Compressor adds a backslash after the one that App_Dir ends in: "c:\tools\" comes back as
  // "c:\tools\\", and dropping one lets the file name follow.
  std::string converted = st.Current_Dir;
  if (!converted.empty()) converted.pop_back();
  Result<std::string> exact =
      ExactShortPath(exec.drives, converted + st.App_File_Name, host.value(), false);
  if (!exact.ok()) return exact.status();
  st.Launch_Path = exact.value();
  exec.runner.ExecCmd(LaunchCommandLine(report));
  const std::string failure = LastCommandFailure(exec);
  return failure.empty() ? Status::Ok() : Status::Fail(failure);
}

std::string LastCommandFailure(const ExecContext& exec) {
  const CommandOutcome& last = exec.runner.last();
  if (!last.start.ok()) return last.start.message();
  if (last.succeeded()) return std::string();
  std::string said = last.error_tail;
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  // The line ends at the tail have to be gone by now, or this would find the last of them and
  // leave an empty line.
  const size_t line = said.rfind('\n');
  if (line != std::string::npos) said.erase(0, line + 1);
  if (!said.empty()) return ShowControlCharacters(said);
  if (last.signal) return "The program was ended by signal " + std::to_string(last.signal) + ".";
  return "The program failed with exit status " + std::to_string(last.exit_code) + ".";
}

std::string LargeHtmlReportNote(uint64_t bytes) {
  if (bytes < kLargeHtmlReport) return std::string();
  // Rounds to the nearest million: 12,499,999 bytes give 12 and 12,500,000 give 13.
  const uint64_t mb = (bytes + 500000) / 1000000;
  return std::string(Html_Report_Name) + " is " + std::to_string(mb) + kLargeHtmlReportWords;
}

std::string LaunchViewer(ExecContext& exec, const ViewerButton& button) {
  exec.runner.ExecCmd(LaunchCommandLine(button.report));
  std::string failure = LastCommandFailure(exec);
  if (!failure.empty()) return failure;
  if (std::string(button.report) != Html_Report_Name) return std::string();
  Result<std::string> host = exec.drives.ToHost(SharedState().Short_Program_Dir + button.report);
  struct stat st;
  // The viewer has already started, so a report whose size cannot be read goes without a note
  // instead of counting as a failure.
  if (!host.ok() || stat(host.value().c_str(), &st) != 0) return std::string();
  return LargeHtmlReportNote(static_cast<uint64_t>(st.st_size));
}

}  // namespace tabulon
