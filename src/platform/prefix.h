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

// Creates the prefix when it does not exist: drive_c/, dosdevices/ with
// c: -> ../drive_c, z: -> /, h: -> home, drive_c/command.com -> interpreter
// and drive_c/viewers/<name> -> viewer for each viewer name. An existing
// prefix is left as it is, except that a command.com link whose target has
// gone is pointed at `tools.interpreter` again.
Status EnsurePrefix(const std::string& prefix, const PrefixTools& tools);

// The directory of the running executable (from /proc/self/exe).
Result<std::string> ExecutableDir();

// The home directory of the user ($HOME, else the password database).
std::string HomeDir();

}  // namespace tabulon
