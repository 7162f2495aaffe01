#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tabulon {

// What the command line asks for.
struct CommandLine {
  enum class Action { kWindows, kInventory, kHelp, kVersion, kUsageError };
  Action action = Action::kWindows;
  std::string directory;  // the directory to inventory (host or DOS path)
  std::string output;     // where the reports go; empty for the program directory
  std::string error;      // what is wrong with a kUsageError command line
};

// Reads the arguments after the program's name. No arguments: the windows.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage line and the help text that --help prints.
std::string UsageLine();
std::string HelpText();

// Takes the inventory that `line` asks for without any window: prepares the
// prefix, runs the inventory with the same code and messages as the
// windows, prints the paths of the two reports on `out`, a warning about
// folders that could not be read on `err`, and (when `live` is set) a count
// of the entries listed so far on `err`. Returns the exit status: 0 on
// success, 1 with the reason on `err` on failure.
int RunInventoryCommand(const CommandLine& line, std::ostream& out, std::ostream& err, bool live);

}  // namespace tabulon
