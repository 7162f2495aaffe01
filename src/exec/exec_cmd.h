#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// How the last command line run by ExecCmd ended.
struct CommandOutcome {
  // Why the program could not be resolved or started; ok when it ran.
  Status start;
  // Its exit status (128 + signal when a signal ended it); meaningful only
  // when it ran.
  int exit_code = 0;
  // The signal that ended it, or 0.
  int signal = 0;
  // The first and the last few kilobytes of its standard error (the same
  // text when it was short), and how many lines it wrote there. The user
  // never sees them unless a caller shows them.
  std::string error_head;
  std::string error_tail;
  long error_lines = 0;

  bool succeeded() const { return start.ok() && exit_code == 0; }
};

// Runs command lines. ExecCmd returns when the command has ended, or at once
// when it cannot be started; last() then tells how it ended.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual void ExecCmd(const std::string& cmdline) = 0;
  // How the last ExecCmd ended.
  const CommandOutcome& last() const { return last_; }
  // Lets the windows repaint while the program waits for something other
  // than a child (a lock held by another copy). Does nothing by default.
  virtual void Idle() {}
  // A function called every few milliseconds while the following commands
  // run (a caller watching a listing grow); nullptr to stop. It returns true
  // when it has more to do at once, and is then called again without a
  // pause. Not owned beyond a copy of the function.
  virtual void set_waiting(std::function<bool()> waiting) { waiting_ = std::move(waiting); }
  // Variables given to the commands that follow, on top of the program's
  // environment, replacing those given before; empty for none. Only these
  // of the program's own variables reach the interpreter (kExpectDirVariable
  // from elsewhere never does).
  virtual void set_environment(std::vector<std::pair<std::string, std::string>> env) {
    env_ = std::move(env);
  }

 protected:
  CommandOutcome last_;
  std::function<bool()> waiting_;
  std::vector<std::pair<std::string, std::string>> env_;
};

// Gives the commands run while it lives the variables `env`
// (CommandRunner::set_environment), and none once it is gone.
class ScopedEnvironment {
 public:
  ScopedEnvironment(CommandRunner& runner, std::vector<std::pair<std::string, std::string>> env)
      : runner_(runner) {
    runner_.set_environment(std::move(env));
  }
  ~ScopedEnvironment() { runner_.set_environment({}); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  CommandRunner& runner_;
};

// The real runner: splits the command line at blanks (nothing is quoted),
// resolves the first word as a DOS path to a program and starts it with the
// other words as its arguments, hidden (standard input and output on
// /dev/null, standard error kept for last()), and waits for it. The child
// gets TABULON_PREFIX of `drives`, so the interpreter sees the same drives
// as the program, and the variables of set_environment().
class ProcessRunner : public CommandRunner {
 public:
  explicit ProcessRunner(const DriveMap& drives) : drives_(drives) {}
  // Called every few milliseconds while a child runs (the windows use it to
  // repaint without taking input). Not owned beyond a copy of the function.
  void set_idle(std::function<void()> idle) { idle_ = std::move(idle); }
  void ExecCmd(const std::string& cmdline) override;
  void Idle() override {
    if (idle_) idle_();
  }

 private:
  const DriveMap& drives_;
  std::function<void()> idle_;
};

}  // namespace tabulon
