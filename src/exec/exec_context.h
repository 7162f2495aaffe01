#pragma once

namespace tabulon {

class CommandRunner;
class DriveMap;

// What the program's procedures work through: the drive map that turns DOS
// paths into host paths, and the runner that starts commands. Neither is
// owned; both outlive the context. The command line makes one per run, the
// windows keep one in their AppContext, and tests build one over a
// temporary prefix and a recording runner.
struct ExecContext {
  const DriveMap& drives;
  CommandRunner& runner;
};

}  // namespace tabulon
