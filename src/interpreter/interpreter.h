#pragma once

#include <sys/stat.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class DriveMap;
struct SpawnRequest;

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
  // dir, del, cd, or a program to start. Returns its exit status; a batch
  // file's is that of its lines taken together.
  //
  // A program is started on its own and not waited for; one that cannot be
  // found or started fails with "Bad command or file name - PATH: reason".
  // The exception is our own viewer (set_own_viewer): it ends as soon as it
  // has started the real viewer, so it is waited for, and when it fails,
  // its last line on standard error (why nothing opened, what to install)
  // is this command's failure line.
  int RunCommand(std::string_view command);

  // The host path of our own viewer, the one program whose start is waited
  // for (any link to it counts: it is compared by device and inode). Empty,
  // the default: none.
  void set_own_viewer(std::string host_path) { own_viewer_ = std::move(host_path); }

 private:
  int RunBatchFile(std::string_view dos_path);
  int Dir(const std::vector<std::string>& words);
  int Del(const std::vector<std::string>& words);
  int Start(const std::vector<std::string>& words);
  bool IsOwnViewer(const struct stat& program) const;
  int StartOwnViewer(const SpawnRequest& request);

  const DriveMap& drives_;
  std::ostream& err_;
  int batch_depth_ = 0;
  std::string own_viewer_;
};

}  // namespace tabulon
