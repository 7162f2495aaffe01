#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class DriveMap;

// The stand-in command interpreter. It knows `dir`, `del`, `cd` and batch
// files; any other command starts a program. It never hands anything to a
// shell. Its own messages go to `err`, one line each, and it always goes on
// with the next line of a batch file.
//
// Each command ends with an exit status (interpreter/exit_status.h):
// kExitDone when it did its work, kExitUnreadable for a listing complete
// except for directories that could not be read, kExitFailed otherwise. A
// command or batch line holding a control character (below 32, or 127) is
// refused whole and fails.
class Interpreter {
 public:
  Interpreter(const DriveMap& drives, std::ostream& err) : drives_(drives), err_(err) {}

  // Runs the words after "/c" joined by single blanks, as one command, and
  // returns its exit status.
  int RunArguments(const std::vector<std::string>& args);

  // Runs one command line: a batch file (a first word ending in ".bat"),
  // dir, del, cd, or a program to start (not waited for). Returns its exit
  // status; a batch file's is that of its lines taken together.
  int RunCommand(std::string_view command);

 private:
  int RunBatchFile(std::string_view dos_path);
  int Dir(const std::vector<std::string>& words);
  int Del(const std::vector<std::string>& words);
  int Start(const std::vector<std::string>& words);

  const DriveMap& drives_;
  std::ostream& err_;
  int batch_depth_ = 0;
};

}  // namespace tabulon
