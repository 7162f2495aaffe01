// Tabulon: prepares the drive prefix and shows the Directory Selection window.
#include <QApplication>
#include <QMessageBox>
#include <clocale>
#include <string>

#include "exec/exec_cmd.h"
#include "platform/drives.h"
#include "platform/prefix.h"
#include "ui/app_context.h"
#include "ui/message_boxes.h"
#include "ui/program_icon.h"
#include "ui/windows.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "");
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName("Tabulon");
  QApplication::setWindowIcon(tabulon::ProgramIcon());
  tabulon::ScreenMessageBoxes boxes;

  tabulon::Result<std::string> dir = tabulon::ExecutableDir();
  tabulon::DriveMap drives(tabulon::DriveMap::DefaultPrefix());
  tabulon::Status s = dir.ok() ? tabulon::Status::Ok() : dir.status();
  if (s.ok()) {
    tabulon::PrefixTools tools;
    tools.interpreter = dir.value() + "/tabulon-interpreter";
    tools.viewer = dir.value() + "/tabulon-viewer";
    s = tabulon::EnsurePrefix(drives.prefix(), tools);
  }
  tabulon::Result<std::string> program_dir =
      s.ok() ? drives.ToDos(dir.value()) : tabulon::Result<std::string>(s);
  if (!program_dir.ok()) {
    boxes.Show("Tabulon cannot start:\r" + program_dir.message(), "", tabulon::kStyleExclamation);
    return 1;
  }
  tabulon::ProcessRunner runner(drives);
  tabulon::AppContext app{drives, runner, boxes, program_dir.value()};
  tabulon::Windows windows(app);
  runner.set_idle([&windows] { windows.PaintWhileWaiting(); });
  windows.ShowFileIO();
  return application.exec();
}
