// Tabulon: with a directory on the command line, takes its inventory without
// windows; without arguments, prepares the drive prefix and shows the
// Directory Selection window.
#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "exec/exec_cmd.h"
#include "platform/drives.h"
#include "platform/prefix.h"
#include "report/inventory_run.h"
#include "ui/app_context.h"
#include "ui/message_boxes.h"
#include "ui/program_icon.h"
#include "ui/windows.h"

namespace {

// True when the windows have somewhere to go: an X display, a Wayland
// display, or a Qt platform named outright (such as offscreen).
bool HasDisplay() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = getenv(variable);
    if (value && *value) return true;
  }
  return false;
}

int RunWindows(int argc, char** argv) {
  if (!HasDisplay()) {
    std::cerr << "tabulon: there is no display to show the windows on.\n"
                 "To take an inventory without windows: tabulon DIRECTORY (see tabulon --help).\n";
    return 1;
  }
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Tabulon");
  QApplication::setWindowIcon(tabulon::ProgramIcon());
  tabulon::ScreenMessageBoxes boxes;

  tabulon::DriveMap drives(tabulon::DriveMap::DefaultPrefix());
  tabulon::Status s = tabulon::PreparePrefix(drives.prefix());
  if (!s.ok()) {
    boxes.Show("Tabulon cannot start:\r" + s.message(), "", tabulon::kStyleExclamation);
    return 1;
  }
  tabulon::ProcessRunner runner(drives);
  tabulon::AppContext app{{drives, runner}, boxes, tabulon::kProgramDirDos};
  // A failure here is told by the inventory that writes into that directory.
  tabulon::RecoverReports(app.exec, tabulon::kProgramDirDos);
  tabulon::Windows windows(app);
  runner.set_idle([&windows] { windows.PaintWhileWaiting(); });
  windows.ShowFileIO();
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc <= 1) return RunWindows(argc, argv);
  std::setlocale(LC_ALL, "");
  tabulon::CommandLine line = tabulon::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (line.action) {
    case tabulon::CommandLine::Action::kHelp:
      std::cout << tabulon::HelpText();
      return 0;
    case tabulon::CommandLine::Action::kVersion:
      std::cout << "tabulon " << TABULON_VERSION << "\n";
      return 0;
    case tabulon::CommandLine::Action::kUsageError:
      std::cerr << "tabulon: " << line.error << "\n" << tabulon::UsageLine() << "\n";
      return 2;
    case tabulon::CommandLine::Action::kWindows:
      return RunWindows(argc, argv);
    case tabulon::CommandLine::Action::kInventory:
      break;
  }
  return tabulon::RunInventoryCommand(line, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
}
