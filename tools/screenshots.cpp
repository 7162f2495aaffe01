// Shows each window of the program on a demo tree and saves a picture of
// each window (with its frame when a window manager runs):
//   directory-selection.png, stand-by.png (counting the entries it lists),
//   task-complete.png, web-browsers-tab.png, custom-apps-tab.png,
//   custom-app.png, about.png,
//   and for checking the look: directory-deep.png and custom-app-deep.png
//   (a long path in a deep folder) and drive-list.png (the drive list open).
// Run under Xvfb:
//   xvfb-run -a -s "-screen 0 800x600x24" build/bin/tabulon-shots OUTDIR [--viewers]
// With --viewers it also presses Internet Explorer and Excel and takes
// pictures of the whole screen when what opens has come up.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <cstdio>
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
#include "ui/frm_notice.h"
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

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(20);
  }
}

// Saves the screen's picture of `window` (its frame included), or of the
// whole screen when `window` is null.
void Shoot(QWidget* window, const QString& file) {
  Settle();
  QScreen* screen = QGuiApplication::primaryScreen();
  QPixmap shot = window ? screen->grabWindow(0, window->frameGeometry().x(),
                                             window->frameGeometry().y(),
                                             window->frameGeometry().width(),
                                             window->frameGeometry().height())
                        : screen->grabWindow(0);
  if (!shot.save(file)) std::fprintf(stderr, "cannot save %s\n", qPrintable(file));
}

// Empty files "f<n>.dat" in `folders` folders under `dir`, `entries` in all.
bool MakeArchive(const std::string& dir, int folders, int entries) {
  for (int f = 0; f < folders; ++f) {
    std::string sub = dir + "/box " + std::to_string(f);
    if (mkdir(sub.c_str(), 0755) != 0) return false;
    for (int i = 0; i < entries / folders; ++i) {
      std::string file = sub + "/f" + std::to_string(i) + ".dat";
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return false;
      close(fd);
    }
  }
  return true;
}

}  // namespace

const char* const kDeep =
    "c:\\My Documents\\Reports 1997\\Quarterly Summaries\\Second Quarter Sales by Region";

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  QString out = argc > 1 ? argv[1] : ".";
  QDir().mkpath(out);
  std::string prefix = QDir::tempPath().toStdString() + "/tabulon-shots";
  QDir(QString::fromStdString(prefix)).removeRecursively();
  tabulon::Result<std::string> bin = tabulon::ExecutableDir();
  if (!bin.ok()) {
    std::fprintf(stderr, "%s\n", bin.message().c_str());
    return 1;
  }
  tabulon::PrefixTools tools{bin.value() + "/tabulon-interpreter", bin.value() + "/tabulon-viewer", ""};
  tabulon::Status made = tabulon::EnsurePrefix(prefix, tools);
  if (!made.ok()) {
    std::fprintf(stderr, "%s\n", made.message().c_str());
    return 1;
  }
  std::string c = prefix + "/drive_c";
  for (const char* d : {"/Program Files/Tabulon", "/My Documents/Letters", "/My Documents/Reports 1996",
                        "/My Documents/Reports 1997/Quarterly Summaries/Second Quarter Sales by Region",
                        "/My Documents/Archive"})
    QDir().mkpath(QString::fromStdString(c + d));
  for (const char* f : {"/My Documents/budget.xls", "/My Documents/index.htm",
                        "/My Documents/Letters/to ann.txt", "/My Documents/Reports 1997/summary.doc"})
    std::ofstream(c + f) << "demo";
  // Enough entries that the listing takes a moment and the count shows.
  if (!MakeArchive(c + "/My Documents/Archive", 60, 120000)) {
    std::fprintf(stderr, "cannot make the demo archive\n");
    return 1;
  }
  tabulon::DriveMap drives(prefix);
  tabulon::ProcessRunner runner(drives);
  NoBoxes boxes;
  tabulon::AppContext app{{drives, runner}, boxes, "c:\\Program Files\\Tabulon"};
  tabulon::Windows windows(app);
  windows.set_end_handler([] {});
  bool counted = false;
  runner.set_idle([&] {
    windows.PaintWhileWaiting();
    tabulon::frmNotice* notice = windows.notice();
    auto* count = notice ? notice->findChild<QLabel*>("lblCount") : nullptr;
    if (!counted && count && !count->text().isEmpty()) {
      counted = true;
      Shoot(notice, out + "/stand-by.png");
    }
  });

  tabulon::frmFile_IO* io = windows.ShowFileIO();
  auto* dirs = io->findChild<tabulon::DirList*>("dirDirectory");
  dirs->SetPath(kDeep);
  Shoot(io, out + "/directory-deep.png");
  io->findChild<QComboBox*>("drvDrive")->showPopup();
  Shoot(nullptr, out + "/drive-list.png");
  io->findChild<QComboBox*>("drvDrive")->hidePopup();
  dirs->SetPath("c:\\My Documents");
  Shoot(io, out + "/directory-selection.png");
  io->findChild<QPushButton*>("cmdOK")->click();
  if (!counted) std::fprintf(stderr, "the listing ended before the count showed\n");
  Shoot(windows.process(), out + "/task-complete.png");
  windows.process()->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
  Shoot(windows.process(), out + "/web-browsers-tab.png");
  windows.process()->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(2);
  Shoot(windows.process(), out + "/custom-apps-tab.png");
  windows.process()->findChild<QPushButton*>("Command6")->click();
  Shoot(windows.fileSel(), out + "/custom-app.png");
  windows.fileSel()->findChild<tabulon::DirList*>("dirDirectory")->SetPath(kDeep);
  Shoot(windows.fileSel(), out + "/custom-app-deep.png");
  windows.ShowAbout();
  Shoot(windows.about(), out + "/about.png");
  if (argc > 2 && std::string(argv[2]) == "--viewers") {
    // Presses Internet Explorer and Excel, which open the desktop's browser
    // and spreadsheet on the reports; gives each time to come up.
    windows.about()->close();
    windows.fileSel()->close();
    windows.process()->findChild<QPushButton*>("Command5")->click();
    for (int i = 0; i < 40; ++i) Shoot(nullptr, out + "/browser.png");
    windows.process()->findChild<QPushButton*>("Command2")->click();
    for (int i = 0; i < 40; ++i) Shoot(nullptr, out + "/spreadsheet.png");
  }
  windows.End();
  QDir(QString::fromStdString(prefix)).removeRecursively();
  return 0;
}
