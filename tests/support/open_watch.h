#pragma once

#include <string>

namespace tabulon::testing {

// Tells whether a file was opened since the watch began: starting a program
// opens its file, before the call that starts it returns (posix_spawn and
// the interpreter both return only once the program is running). So a test
// can tell that a program was never started as soon as the command that
// might have started it has ended, without waiting any time for it to show.
class OpenWatch {
 public:
  // Watches the file at host path `path`, which must exist.
  explicit OpenWatch(const std::string& path);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // True when the file was opened (or run) since the watch began; also true
  // when it cannot be watched, so that a test fails rather than passes
  // unseen.
  bool Opened();

 private:
  int fd_ = -1;
  bool opened_ = false;
};

}  // namespace tabulon::testing
