// The stand-in command interpreter, linked on drive C as command.com.
#include <limits.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "platform/drives.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tabulon::DriveMap drives(tabulon::DriveMap::DefaultPrefix());
  tabulon::Interpreter interpreter(drives, std::cerr);
  // Our viewer is installed beside the interpreter's own executable.
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::string dir(self, static_cast<size_t>(n));
    interpreter.set_own_viewer(dir.substr(0, dir.rfind('/') + 1) + "tabulon-viewer");
  }
  return interpreter.RunArguments(args);
}
