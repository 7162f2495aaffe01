#pragma once

#include <string>

#include "exec/exec_context.h"

namespace tabulon {

class MessageBoxes;

// What the windows work with. Nothing here is owned.
struct AppContext {
  ExecContext exec;  // the drives and the command runner
  MessageBoxes& boxes;
  std::string program_dir;  // DOS path of the program's own directory
};

}  // namespace tabulon
