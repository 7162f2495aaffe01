// Resolves arbitrary DOS paths against a small fixed tree in a temporary
// prefix, and checks that a resolved path stays on its drive.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/drives.h"

namespace {

// The names cover blanks, a leading dot, two folders that differ only in their last digit, and two
// files that differ only in case. The link "up" leads from Program Files back to drive_c, which
// makes a loop that stays on the drive.
std::string MakeTree() {
  char templ[] = "/tmp/tabulon-fuzz-XXXXXX";
  if (!mkdtemp(templ)) abort();
  std::string root = templ;
  std::string c = root + "/drive_c";
  mkdir((root + "/dosdevices").c_str(), 0755);
  mkdir(c.c_str(), 0755);
  if (symlink("../drive_c", (root + "/dosdevices/c:").c_str()) != 0) abort();
  for (const char* d : {"/Program Files", "/Program Files/Tools", "/Reports 1996", "/Reports 1997",
                        "/.hidden", "/a b"})
    mkdir((c + d).c_str(), 0755);
  std::ofstream(c + "/Program Files/Tools/Read Me.txt") << "x";
  std::ofstream(c + "/readme.txt") << "x";
  std::ofstream(c + "/README.TXT") << "x";
  if (symlink("..", (c + "/Program Files/up").c_str()) != 0) abort();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built at the first input and kept for the life of the process, so later inputs don't each
  // create a tree.
  static const std::string prefix = MakeTree();
  static const tabulon::DriveMap drives(prefix);
  std::string dos(reinterpret_cast<const char*>(data), size);
  tabulon::Result<std::string> host = drives.ToHost(dos);
  // A path that does not resolve is an ordinary outcome; only a resolved one has to begin with the
  // root of c:.
  if (host.ok()) {
    const std::string root = drives.Root('c').value();
    if (host.value().compare(0, root.size(), root) != 0) abort();
    tabulon::Result<std::string> back = drives.ToDos(host.value());
    (void)back;
  }
  return 0;
}
