#pragma once

#include <string>

#include "platform/status.h"

namespace tabulon {

// Names under which the stand-in viewer is linked on drive C.
inline constexpr const char* kViewerNames[] = {"excel.exe", "1-2-3.exe", "netscape.exe",
                                               "iexplore.exe"};

// The stand-in programs a new prefix links to.
struct PrefixTools {
  std::string interpreter;  // host path of the stand-in command interpreter
  std::string viewer;       // host path of the stand-in viewer
  std::string home;         // host directory drive H points at
};

// The program's own directory, where its reports go: in the prefix, as if
// the program had been installed on drive C.
inline constexpr const char* kProgramDirDos = "c:\\Program Files\\Tabulon";
inline constexpr const char* kProgramDirHost = "drive_c/Program Files/Tabulon";

// Creates the prefix when it does not exist: drive_c/, dosdevices/ with
// c: -> ../drive_c, z: -> /, h: -> home, drive_c/command.com -> interpreter,
// drive_c/viewers/<name> -> viewer for each viewer name, and the program
// directory drive_c/Program Files/Tabulon/. An existing but empty directory
// is set up the same way. An existing prefix is left as it is, except that
// a command.com link whose target has gone is pointed at `tools.interpreter`
// again and a missing program directory is made. A directory that holds
// other files but no dosdevices/ is not taken for a prefix: a failure that
// says so.
Status EnsurePrefix(const std::string& prefix, const PrefixTools& tools);

// EnsurePrefix with the stand-ins installed beside the running executable
// (tabulon-interpreter, tabulon-viewer).
Status PreparePrefix(const std::string& prefix);

// The directory of the running executable (from /proc/self/exe).
Result<std::string> ExecutableDir();

// The home directory of the user ($HOME, else the password database).
std::string HomeDir();

}  // namespace tabulon
