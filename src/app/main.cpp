// Tabulon: prepares the drive prefix and starts the program.
#include <cstdio>
#include <string>

#include "platform/drives.h"
#include "platform/prefix.h"

int main() {
  tabulon::Result<std::string> dir = tabulon::ExecutableDir();
  if (!dir.ok()) {
    std::fprintf(stderr, "tabulon: %s\n", dir.message().c_str());
    return 1;
  }
  tabulon::PrefixTools tools;
  tools.interpreter = dir.value() + "/tabulon-interpreter";
  tools.viewer = dir.value() + "/tabulon-viewer";
  std::string prefix = tabulon::DriveMap::DefaultPrefix();
  tabulon::Status s = tabulon::EnsurePrefix(prefix, tools);
  if (!s.ok()) {
    std::fprintf(stderr, "tabulon: %s\n", s.message().c_str());
    return 1;
  }
  std::printf("Tabulon: drives ready in %s\n", prefix.c_str());
  return 0;
}
