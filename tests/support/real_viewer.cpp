/*
 * Points the viewer names on drive C at the built viewer and narrows the PATH of the process to a
 * directory that the test fills. Programs added there append to one log, which Calls polls.
 */
#include "support/real_viewer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/prefix.h"
#include "support/wait_for.h"

namespace tabulon::testing {

RealViewerOnDriveC::RealViewerOnDriveC(const TempPrefix& prefix)
    : bin_(prefix.root() + "/path-bin"), log_(prefix.root() + "/programs.log") {
  mkdir(bin_.c_str(), 0755);
  const std::string viewer = std::string(TABULON_TEST_BIN_DIR) + "/tabulon-viewer";
  for (const char* name : kViewerNames) {
    const std::string link = prefix.c(std::string("viewers/") + name);
    // symlink fails when the name is already taken, so the entry there goes first.
    unlink(link.c_str());
    if (symlink(viewer.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink " + link);
  }
  if (const char* path = std::getenv("PATH")) {
    // An unset PATH is not the same as an empty one; the flag lets the destructor unset it again.
    had_path_ = true;
    old_path_ = path;
  }
  setenv("PATH", bin_.c_str(), 1);
}

RealViewerOnDriveC::~RealViewerOnDriveC() {
  if (had_path_)
    setenv("PATH", old_path_.c_str(), 1);
  else
    unsetenv("PATH");
}

void RealViewerOnDriveC::AddRecordingProgram(const std::string& name) const {
  const std::string path = bin_ + "/" + name;
  // The name and the log's path are fixed now, while $* expands at each call.
  std::ofstream(path) << "#!/bin/sh\necho \"" << name << " $*\" >> \"" << log_ << "\"\n";
  chmod(path.c_str(), 0755);
}

void RealViewerOnDriveC::AddBrokenProgram(const std::string& name) const {
  const std::string path = bin_ + "/" + name;
  std::ofstream(path) << "#!/nonexistent/interpreter\n";
  chmod(path.c_str(), 0755);
}

std::vector<std::string> RealViewerOnDriveC::Calls(size_t expected) const {
  WaitFor([&] { return ReadLines(log_).size() >= expected; });
  return ReadLines(log_);
}

}  // namespace tabulon::testing
