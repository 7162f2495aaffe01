#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "exec/exec_cmd.h"
#include "exec/scratch_files.h"
#include "platform/drives.h"

namespace tabulon::testing {

// A drive prefix in a fresh temporary directory, removed again at the end.
// Drive C is its drive_c/; drives H and Z are both the temporary directory
// itself (so tests never see the real home or root), and ToDos names it by
// the first of them, h:\. command.com is the built interpreter, and the
// viewers on drive C record their calls instead of opening anything.
class TempPrefix {
 public:
  TempPrefix();
  ~TempPrefix();
  TempPrefix(const TempPrefix&) = delete;
  TempPrefix& operator=(const TempPrefix&) = delete;

  const std::string& root() const { return root_; }      // the temporary directory
  const std::string& prefix() const { return prefix_; }  // root()/prefix
  std::string c(const std::string& rel = "") const;      // host path on drive C
  const DriveMap& drives() const { return drives_; }

  // Creates a file (and its missing directories) under drive C with the
  // given contents and modification time.
  void File(const std::string& rel, const std::string& contents = "",
            time_t mtime = kFixedTime) const;
  void Dir(const std::string& rel, time_t mtime = kFixedTime) const;

  // The calls the recording viewers on drive C received, one line each:
  // "excel.exe /host/path/FILE_DAT.txt". Waits up to kWaitDeadline for
  // `expected` lines.
  std::vector<std::string> ViewerCalls(int expected) const;
  // Takes the recording viewers off drive C, as on a machine without any.
  void RemoveViewers() const;

  // 1996-11-30 10:30 UTC.
  static constexpr time_t kFixedTime = 849349800;

 private:
  std::string root_;
  std::string prefix_;
  DriveMap drives_;
};

// The whole contents of a host file; empty when it cannot be read or is
// not a regular file.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// The lines of a host file without their line ends.
std::vector<std::string> ReadLines(const std::string& path);
// The number of descriptors this process holds; -1 when it cannot tell.
int OpenDescriptors();

// A command runner that records each command line and the batch file as it
// stood at the call, then (when `forward` is set) runs it for real.
class RecordingRunner : public CommandRunner {
 public:
  RecordingRunner(const DriveMap& drives, bool forward) : drives_(drives), real_(drives), forward_(forward) {}
  void ExecCmd(const std::string& cmdline) override;
  // Whether the following commands run for real or are only recorded.
  void set_forward(bool forward) { forward_ = forward; }
  // Forgets the commands and batches recorded so far.
  void Clear() {
    commands.clear();
    batches.clear();
  }
  // Called while a forwarded command runs, and by Idle() (a run waiting for
  // the lock of the scratch files).
  void set_idle(std::function<void()> idle) { real_.set_idle(std::move(idle)); }
  void Idle() override { real_.Idle(); }
  void set_waiting(std::function<bool()> waiting) override { real_.set_waiting(std::move(waiting)); }
  void set_environment(std::vector<std::pair<std::string, std::string>> env) override {
    CommandRunner::set_environment(env);
    real_.set_environment(std::move(env));
  }
  // The variables given to the commands that follow.
  const std::vector<std::pair<std::string, std::string>>& environment() const { return env_; }
  std::vector<std::string> commands;
  std::vector<std::string> batches;

 private:
  const DriveMap& drives_;
  ProcessRunner real_;
  bool forward_;
};

}  // namespace tabulon::testing
