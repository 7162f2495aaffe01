#include "launch/launcher.h"

#include "exec/exec_cmd.h"
#include "exec/scratch_files.h"
#include "launch/locator.h"
#include "listing/compressor.h"
#include "platform/directory.h"
#include "platform/drives.h"
#include "platform/short_names.h"
#include "state/shared_state.h"

namespace tabulon {
namespace {

// The name as it can stand on a command line: itself, or its short name in
// `dos_dir` when it holds a blank.
std::string OneWord(const DriveMap& drives, const std::string& dos_dir, const std::string& name) {
  if (name.find(' ') == std::string::npos) return name;
  Result<std::string> host = drives.ToHost(dos_dir);
  if (host.ok()) {
    Result<std::vector<DirectoryEntry>> entries = ReadDirectory(host.value());
    if (entries.ok())
      for (const DirectoryEntry& e : entries.value())
        if (e.name == name) return e.short_name;
  }
  return WithoutBlanks(name);
}

}  // namespace

const ViewerButton kExcelButton = {Excel_Check, "FILE_DAT.txt", "Excel not found on C: Drive."};
const ViewerButton kNetscapeButton = {Netscape_Check, "FILE_DAT.html",
                                      "Netscape not found on C: Drive."};
const ViewerButton kLotusButton = {Lotus_123_Check, "FILE_DAT.txt",
                                   "Lotus 1-2-3 not found on C: Drive."};
const ViewerButton kIeButton = {MS_IE_Check, "FILE_DAT.html",
                                "Internet Explorer not found on C: Drive."};

std::string LaunchCommandLine(const std::string& report) {
  const Shared_State& st = SharedState();
  return std::string(Interpreter_Prefix) + st.Launch_Path + " " + st.Short_Program_Dir + report;
}

Status LaunchCustomApp(Platform& platform, const std::string& report) {
  Shared_State& st = SharedState();
  const std::string file = OneWord(platform.drives, st.Chosen_Path, st.App_File_Name);
  st.Current_Dir = st.Chosen_Path;
  Status s = Compressor(platform);
  if (!s.ok()) return s;
  st.Launch_Path = st.Current_Dir.substr(0, st.Current_Dir.empty() ? 0 : st.Current_Dir.size() - 1) + file;
  platform.runner.ExecCmd(LaunchCommandLine(report));
  return Status::Ok();
}

}  // namespace tabulon
