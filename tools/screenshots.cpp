// Shows each window of the program on a demo tree and saves a picture of
// the screen for each: directory-selection.png, task-complete.png,
// custom-app.png, about.png, stand-by.png. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" build/bin/tabulon-shots OUTDIR [--viewers]
// With --viewers it also presses Internet Explorer and Excel and takes
// pictures of what opens.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "exec/exec_cmd.h"
#include "platform/drives.h"
#include "platform/prefix.h"
#include "state/shared_state.h"
#include "ui/app_context.h"
#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"

namespace {

class NoBoxes : public tabulon::MessageBoxes {
 protected:
  void Present(const std::string& text, const std::string&, int) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
};

void Shoot(const QString& file) {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
  QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  if (!shot.save(file)) std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QString out = argc > 1 ? argv[1] : ".";
  QDir().mkpath(out);
  std::string prefix = QDir::tempPath().toStdString() + "/tabulon-shots";
  QDir(QString::fromStdString(prefix)).removeRecursively();
  tabulon::Result<std::string> bin = tabulon::ExecutableDir();
  tabulon::PrefixTools tools{bin.value() + "/tabulon-interpreter", bin.value() + "/tabulon-viewer", ""};
  tabulon::EnsurePrefix(prefix, tools);
  std::string c = prefix + "/drive_c";
  for (const char* d : {"/Program Files/Tabulon", "/My Documents/Letters", "/My Documents/Reports 1996",
                        "/My Documents/Reports 1997"})
    QDir().mkpath(QString::fromStdString(c + d));
  for (const char* f : {"/My Documents/budget.xls", "/My Documents/index.htm",
                        "/My Documents/Letters/to ann.txt", "/My Documents/Reports 1997/summary.doc"})
    std::ofstream(c + f) << "demo";
  tabulon::DriveMap drives(prefix);
  tabulon::ProcessRunner runner(drives);
  NoBoxes boxes;
  tabulon::AppContext app{drives, runner, boxes, "c:\\Program Files\\Tabulon"};
  tabulon::Windows windows(app);
  windows.set_end_handler([] {});

  tabulon::frmFile_IO* io = windows.ShowFileIO();
  io->findChild<tabulon::DirList*>("dirDirectory")->SetPath("c:\\My Documents");
  Shoot(out + "/directory-selection.png");
  windows.ShowNotice();
  Shoot(out + "/stand-by.png");
  io->findChild<QPushButton*>("cmdOK")->click();
  Shoot(out + "/task-complete.png");
  windows.process()->findChild<QPushButton*>("Command6")->click();
  Shoot(out + "/custom-app.png");
  windows.ShowAbout();
  Shoot(out + "/about.png");
  if (argc > 2 && std::string(argv[2]) == "--viewers") {
    // Presses Internet Explorer and Excel, which open the desktop's browser
    // and spreadsheet on the reports; gives each time to come up.
    windows.about()->close();
    windows.fileSel()->close();
    windows.process()->findChild<QPushButton*>("Command5")->click();
    for (int i = 0; i < 40; ++i) Shoot(out + "/browser.png");
    windows.process()->findChild<QPushButton*>("Command2")->click();
    for (int i = 0; i < 40; ++i) Shoot(out + "/spreadsheet.png");
  }
  windows.End();
  QDir(QString::fromStdString(prefix)).removeRecursively();
  return 0;
}
