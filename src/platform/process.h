#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace tabulon {

// A program to start. Its standard input, output and error are /dev/null;
// it gets this process's environment without `unset`, with `env` set on top, and this
// process's working directory. Nothing passes through a shell.
struct SpawnRequest {
  std::string program;                                     // host path
  std::vector<std::string> args;                           // argv[1..]
  std::vector<std::pair<std::string, std::string>> env;    // variables to set
  std::vector<std::string> unset;                          // variables to leave out
};

// How a waited-for program ended.
struct ExitInfo {
  int code = 0;            // its exit status, or 128 + the signal that ended it
  int signal = 0;          // the signal that ended it, 0 when it exited
  std::string error_head;  // the first kErrorTailBytes of its standard error
  std::string error_tail;  // the last kErrorTailBytes of it (all of it when short)
  long error_lines = 0;    // how many lines it wrote there
};

inline constexpr size_t kErrorTailBytes = 4096;

// Starts the program and waits until it has ended. A wait that fails
// (other than for a signal) kills the child and reaps it before the failure
// is returned, so no child is left running or unreaped. While it waits, `idle`
// (when set) is called every few milliseconds, and again at once while it
// returns true (it has more to do). A program that cannot be
// started is a failure and returns at once. *exit (when given) gets how it
// ended; its standard error then goes into a pipe whose first and last few
// kilobytes are kept, instead of /dev/null.
Status SpawnAndWait(const SpawnRequest& request, const std::function<bool()>& idle,
                    ExitInfo* exit);

// Starts the program in a session of its own and does not wait for it.
Status SpawnDetached(const SpawnRequest& request);

// The call SpawnAndWait waits for its child with (waitpid); for tests that
// make a wait fail. nullptr puts waitpid back.
using WaitFunction = pid_t (*)(pid_t, int*, int);
void SetWaitForTesting(WaitFunction wait);

}  // namespace tabulon
