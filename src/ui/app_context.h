#pragma once

#include <string>

namespace tabulon {

class CommandRunner;
class DriveMap;
class MessageBoxes;

// What the windows work with. Nothing here is owned.
struct AppContext {
  const DriveMap& drives;
  CommandRunner& runner;
  MessageBoxes& boxes;
  std::string program_dir;  // DOS path of the program's own directory
};

}  // namespace tabulon
