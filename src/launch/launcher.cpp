#include "launch/launcher.h"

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

const ViewerButton kExcelButton = {Excel_Check, Text_Report_Name, "Excel not found on C: Drive."};
const ViewerButton kNetscapeButton = {Netscape_Check, Html_Report_Name,
                                      "Netscape not found on C: Drive."};
const ViewerButton kLotusButton = {Lotus_123_Check, Text_Report_Name,
                                   "Lotus 1-2-3 not found on C: Drive."};
const ViewerButton kIeButton = {MS_IE_Check, Html_Report_Name,
                                "Internet Explorer not found on C: Drive."};

std::string LaunchCommandLine(const std::string& report) {
  const Shared_State& st = SharedState();
  return std::string(Interpreter_Prefix) + st.Launch_Path + " " + st.Short_Program_Dir + report;
}

Status LaunchCustomApp(ExecContext& exec, const std::string& report) {
  Shared_State& st = SharedState();
  // Without a Custom App the status box's "Select a Custom App first." says it all.
  if (st.App_File_Name.empty() || st.App_Dir.empty()) return Status::Ok();
  const std::string app_dos = st.App_Dir + st.App_File_Name;
  Result<std::string> host = exec.drives.ToHost(app_dos);
  if (!host.ok()) return Status::Fail(ShowControlCharacters(app_dos) + " cannot be found");
  st.Current_Dir = st.App_Dir;
  Status s = Compressor(exec);
  if (!s.ok()) return s;
  std::string converted = st.Current_Dir;
  if (!converted.empty()) converted.pop_back();
  Result<std::string> exact =
      ExactShortPath(exec.drives, converted + st.App_File_Name, host.value(), false);
  if (!exact.ok()) return exact.status();
  st.Launch_Path = exact.value();
  exec.runner.ExecCmd(LaunchCommandLine(report));
  return Status::Ok();
}

}  // namespace tabulon
