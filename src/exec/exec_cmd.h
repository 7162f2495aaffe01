#pragma once

#include <functional>
#include <string>

#include "platform/status.h"

namespace tabulon {

class DriveMap;

// Runs command lines. ExecCmd returns when the command has ended, or at once
// when it cannot be started; the caller learns nothing else, and reads the
// files the command wrote.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual void ExecCmd(const std::string& cmdline) = 0;
};

// The real runner: splits the command line at blanks (nothing is quoted),
// resolves the first word as a DOS path to a program and starts it with the
// other words as its arguments, hidden (standard streams on /dev/null), and
// waits for it. The child gets TABULON_PREFIX of `drives`, so the
// interpreter sees the same drives as the program.
class ProcessRunner : public CommandRunner {
 public:
  explicit ProcessRunner(const DriveMap& drives) : drives_(drives) {}
  // Called every few milliseconds while a child runs (the windows use it to
  // repaint without taking input). Not owned beyond a copy of the function.
  void set_idle(std::function<void()> idle) { idle_ = std::move(idle); }
  void ExecCmd(const std::string& cmdline) override;
  // Why the last ExecCmd could not start its program; ok when it ran.
  const Status& last_status() const { return last_status_; }

 private:
  const DriveMap& drives_;
  std::function<void()> idle_;
  Status last_status_;
};

}  // namespace tabulon
