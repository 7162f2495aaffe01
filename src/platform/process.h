#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace tabulon {

// A program to start. Its standard input, output and error are /dev/null;
// it gets this process's environment with `env` set on top, and this
// process's working directory. Nothing passes through a shell.
struct SpawnRequest {
  std::string program;                                     // host path
  std::vector<std::string> args;                           // argv[1..]
  std::vector<std::pair<std::string, std::string>> env;    // variables to set
};

// Starts the program and waits until it has ended. While it waits, `idle`
// (when set) is called every few milliseconds. A program that cannot be
// started is a failure and returns at once. *exit_code (when given) gets the
// exit status, or 128 + signal.
Status SpawnAndWait(const SpawnRequest& request, const std::function<void()>& idle,
                    int* exit_code);

// Starts the program in a session of its own and does not wait for it.
Status SpawnDetached(const SpawnRequest& request);

}  // namespace tabulon
