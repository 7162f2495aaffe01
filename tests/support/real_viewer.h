#pragma once

#include <string>
#include <vector>

#include "support/temp_prefix.h"

namespace tabulon::testing {

// Our real viewer on drive C in place of the recording ones, with a PATH of
// the test's own, so that it never finds a real spreadsheet or browser: the
// programs it may find are the recording ones the test adds. The PATH of
// the process is put back at the end.
class RealViewerOnDriveC {
 public:
  explicit RealViewerOnDriveC(const TempPrefix& prefix);
  ~RealViewerOnDriveC();
  RealViewerOnDriveC(const RealViewerOnDriveC&) = delete;
  RealViewerOnDriveC& operator=(const RealViewerOnDriveC&) = delete;

  // Puts a program named `name` on the PATH that records "NAME ARGS..." as
  // a line of the log.
  void AddRecordingProgram(const std::string& name) const;
  // Puts an executable file named `name` on the PATH that cannot be started
  // (its interpreter does not exist).
  void AddBrokenProgram(const std::string& name) const;
  // The log's lines, once it has `expected` of them or after kWaitDeadline.
  std::vector<std::string> Calls(size_t expected) const;

 private:
  std::string bin_;
  std::string log_;
  std::string old_path_;
  bool had_path_ = false;
};

}  // namespace tabulon::testing
