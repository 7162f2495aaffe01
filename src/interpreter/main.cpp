// The stand-in command interpreter, linked on drive C as command.com.
#include <iostream>
#include <string>
#include <vector>

#include "interpreter/interpreter.h"
#include "platform/drives.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  tabulon::DriveMap drives(tabulon::DriveMap::DefaultPrefix());
  tabulon::Interpreter interpreter(drives, std::cerr);
  return interpreter.RunArguments(args);
}
