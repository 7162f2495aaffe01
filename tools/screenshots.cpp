// Shows each window of the program on a demo tree and saves a picture of
// each window (with its frame when a window manager runs):
//   directory-selection.png, stand-by.png (counting the entries it lists),
//   task-complete.png, web-browsers-tab.png, custom-apps-tab.png,
//   custom-app.png, about.png,
//   and for checking the look: directory-deep.png and custom-app-deep.png
//   (a long path in a deep folder) and drive-list.png (the drive list open).
// Run it under an X server: tools/screenshots.sh runs it under Xvfb and
// copies the README's pictures into docs/.
//   tabulon-shots OUTDIR [--viewers | --focus]
// With --viewers it also presses Internet Explorer and Excel and takes
// pictures of the whole screen when what opens has come up. With --focus it
// takes a picture of each window with the keyboard on each of its controls
// (focus-WINDOW-CONTROL.png) and of two message boxes (box-license.png,
// box-long-paths.png), to check that the focus and the texts are plain.
// Every step is checked: the first that fails is named on standard error
// and the tool exits with status 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "exec/exec_cmd.h"
#include "platform/drives.h"
#include "platform/prefix.h"
#include "ui/app_context.h"
#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/help_texts.h"
#include "ui/list_controls.h"
#include "ui/message_boxes.h"
#include "ui/windows.h"

namespace {

// Before each picture the windows get this many rounds of events, this far
// apart, to paint (and a window manager to frame them).
constexpr int kSettleRounds = 20;
constexpr std::chrono::milliseconds kSettlePause(20);
// Pictures of the whole screen taken after pressing a viewer button, each
// replacing the one before: the time a browser or spreadsheet gets to come up.
constexpr int kViewerShots = 40;

constexpr const char* kDeep =
    "c:\\My Documents\\Reports 1997\\Quarterly Summaries\\Second Quarter Sales by Region";

// Says on standard error what failed; false, the result of a failed step.
bool Failed(const std::string& what) {
  std::fprintf(stderr, "tabulon-shots: %s\n", what.c_str());
  return false;
}

class NoBoxes : public tabulon::MessageBoxes {
 protected:
  void Present(const std::string& text, const std::string&, int) override {
    std::fprintf(stderr, "message: %s\n", text.c_str());
  }
};

void Settle() {
  for (int i = 0; i < kSettleRounds; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(static_cast<unsigned long>(kSettlePause.count()));
  }
}

// Saves the screen's picture of `window` (its frame included), or of the
// whole screen when `window` is null. False, with the reason on standard
// error, when there is nothing to take or the file cannot be written.
bool Shoot(QWidget* window, const QString& file) {
  Settle();
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return Failed("no screen to take " + file.toStdString() + " from");
  const QRect frame = window ? window->frameGeometry() : QRect();
  QPixmap shot = window ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                        : screen->grabWindow(0);
  if (shot.isNull()) return Failed("cannot take the picture " + file.toStdString());
  if (!shot.save(file)) return Failed("cannot save " + file.toStdString());
  return true;
}

// Writes `text` into the new host file `path`; false, with the reason on
// standard error, when it cannot.
bool WriteDemoFile(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.close();
  if (!file) return Failed("cannot write " + path);
  return true;
}

// Empty files "f<n>.dat" in `folders` folders under `dir`, `entries` in all;
// false, with the reason on standard error, when one cannot be made.
bool MakeArchive(const std::string& dir, int folders, int entries) {
  for (int f = 0; f < folders; ++f) {
    std::string sub = dir + "/box " + std::to_string(f);
    if (mkdir(sub.c_str(), 0755) != 0)
      return Failed("cannot create " + sub + ": " + std::strerror(errno));
    for (int i = 0; i < entries / folders; ++i) {
      std::string file = sub + "/f" + std::to_string(i) + ".dat";
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return Failed("cannot create " + file + ": " + std::strerror(errno));
      if (close(fd) != 0) return Failed("cannot close " + file + ": " + std::strerror(errno));
    }
  }
  return true;
}

// The demo tree on drive C (host directory `c`): a few documents, a deep
// folder and an archive large enough that the listing takes a moment and
// the count shows.
bool MakeDemoTree(const std::string& c) {
  for (const char* d :
       {"/Program Files/Tabulon", "/My Documents/Letters", "/My Documents/Reports 1996",
        "/My Documents/Reports 1997/Quarterly Summaries/Second Quarter Sales by Region",
        "/My Documents/Archive"}) {
    if (!QDir().mkpath(QString::fromStdString(c + d))) return Failed("cannot create " + c + d);
  }
  for (const char* f :
       {"/My Documents/budget.xls", "/My Documents/index.htm", "/My Documents/Letters/to ann.txt",
        "/My Documents/Reports 1997/summary.doc"}) {
    if (!WriteDemoFile(c + f, "demo")) return false;
  }
  return MakeArchive(c + "/My Documents/Archive", 60, 120000);
}

// The child `name` of `window`, or nullptr with the reason on standard error.
template <typename T>
T* Control(QWidget* window, const char* name) {
  T* control = window ? window->findChild<T*>(name) : nullptr;
  if (!control) Failed(std::string("no control ") + name);
  return control;
}

// Pictures of `window` with the keyboard on each of `controls` in turn.
bool ShootFocus(QWidget* window, const QString& out, const QString& name,
                std::initializer_list<const char*> controls) {
  window->raise();
  window->activateWindow();
  Settle();
  for (const char* control_name : controls) {
    auto* control = Control<QWidget>(window, control_name);
    if (!control) return false;
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) control = tabs->tabBar();
    control->setFocus(Qt::TabFocusReason);
    QString file = QString(control_name).remove('(').remove(')');
    if (!Shoot(window, out + "/focus-" + name + "-" + file + ".png")) return false;
  }
  return true;
}

// Shows a message box as the program does and takes its picture while it is
// up, then presses its OK.
bool ShootBox(const std::string& text, const std::string& caption, int style, const QString& file) {
  bool shot = false;
  QTimer::singleShot(std::chrono::milliseconds(300), [&] {
    QWidget* box = QApplication::activeModalWidget();
    shot = box && Shoot(box, file);
    if (box) box->close();
  });
  tabulon::ScreenMessageBoxes boxes;
  boxes.Show(text, caption, style);
  return shot || Failed("no message box to take " + file.toStdString() + " from");
}

// The focus pictures: every window, every kind of control, and two boxes.
bool TakeFocusPictures(tabulon::Windows& windows, const QString& out) {
  tabulon::frmProcess* process = windows.process();
  auto* tabs = Control<QTabWidget>(process, "SSTab1");
  if (!tabs) return false;
  const std::initializer_list<const char*> tab_controls[] = {
      {"SSTab1", "Command2", "Command4", "Text2", "Text1(1)", "Command9", "Command1"},
      {"SSTab1", "Command5", "Command3", "Text3"},
      {"SSTab1", "Command6", "Command7", "Command8", "Text4"}};
  for (int tab = 0; tab < 3; ++tab) {
    tabs->setCurrentIndex(tab);
    if (!ShootFocus(process, out, "task-complete-tab" + QString::number(tab), tab_controls[tab]))
      return false;
  }
  if (!ShootFocus(windows.ShowFileSel(), out, "custom-app",
                  {"txtFileName", "filFiles", "cboFileType", "dirDirectory", "drvDrive", "cmdOK",
                   "cmdCancel"}))
    return false;
  if (!ShootFocus(windows.ShowAbout(), out, "about", {"cmdOK"})) return false;
  if (!ShootFocus(windows.ShowFileIO(), out, "directory-selection",
                  {"dirDirectory", "drvDrive", "cmdOK", "cmdCancel"}))
    return false;
  const tabulon::HelpBox license = tabulon::LicenseInformation();
  if (!ShootBox(license.text, license.caption, tabulon::kStyleOk, out + "/box-license.png"))
    return false;
  std::string text = "The inventory is complete except for 150 folders that could not be read:";
  for (int i = 1; i <= 5; ++i)
    text +=
        "\rc:\\My Documents\\Reports 1997\\Quarterly Summaries\\Second Quarter Sales by "
        "Region\\Locked folder number " +
        std::to_string(i);
  text += "\rand 145 more.";
  return ShootBox(text, "", tabulon::kStyleExclamation, out + "/box-long-paths.png");
}

// Takes the pictures in a prefix made for them at `prefix`; false when a
// step failed.
bool TakePictures(const std::string& prefix, const QString& out, bool viewers, bool focus) {
  tabulon::Result<std::string> bin = tabulon::ExecutableDir();
  if (!bin.ok()) return Failed(bin.message());
  const tabulon::PrefixTools tools{bin.value() + "/tabulon-interpreter",
                                   bin.value() + "/tabulon-viewer", ""};
  tabulon::Status made = tabulon::EnsurePrefix(prefix, tools);
  if (!made.ok()) return Failed(made.message());
  if (!MakeDemoTree(prefix + "/drive_c")) return false;

  tabulon::DriveMap drives(prefix);
  tabulon::ProcessRunner runner(drives);
  NoBoxes boxes;
  tabulon::AppContext app{{drives, runner}, boxes, "c:\\Program Files\\Tabulon"};
  tabulon::Windows windows(app);
  windows.set_end_handler([] {});
  bool counted = false;
  bool stand_by_saved = false;
  runner.set_idle([&] {
    windows.PaintWhileWaiting();
    tabulon::frmNotice* notice = windows.notice();
    auto* count = notice ? notice->findChild<QLabel*>("lblCount") : nullptr;
    if (!counted && count && !count->text().isEmpty()) {
      counted = true;
      stand_by_saved = Shoot(notice, out + "/stand-by.png");
    }
  });

  tabulon::frmFile_IO* io = windows.ShowFileIO();
  auto* dirs = Control<tabulon::DirList>(io, "dirDirectory");
  auto* drive_list = Control<QComboBox>(io, "drvDrive");
  auto* ok = Control<QPushButton>(io, "cmdOK");
  if (!dirs || !drive_list || !ok) return false;
  if (tabulon::Status s = dirs->SetPath(kDeep); !s.ok()) return Failed(s.message());
  if (!Shoot(io, out + "/directory-deep.png")) return false;
  drive_list->showPopup();
  if (!Shoot(nullptr, out + "/drive-list.png")) return false;
  drive_list->hidePopup();
  if (tabulon::Status s = dirs->SetPath("c:\\My Documents"); !s.ok()) return Failed(s.message());
  if (!Shoot(io, out + "/directory-selection.png")) return false;
  ok->click();
  if (!counted) return Failed("the listing ended before the count showed");
  if (!stand_by_saved) return false;

  tabulon::frmProcess* process = windows.process();
  if (!process) return Failed("the inventory did not complete");
  auto* tabs = Control<QTabWidget>(process, "SSTab1");
  auto* select_application = Control<QPushButton>(process, "Command6");
  if (!tabs || !select_application) return false;
  if (!Shoot(process, out + "/task-complete.png")) return false;
  tabs->setCurrentIndex(1);
  if (!Shoot(process, out + "/web-browsers-tab.png")) return false;
  tabs->setCurrentIndex(2);
  if (!Shoot(process, out + "/custom-apps-tab.png")) return false;
  select_application->click();
  tabulon::frmFile_Sel* sel = windows.fileSel();
  if (!sel) return Failed("the Custom App Selection window did not open");
  if (!Shoot(sel, out + "/custom-app.png")) return false;
  auto* sel_dirs = Control<tabulon::DirList>(sel, "dirDirectory");
  if (!sel_dirs) return false;
  if (tabulon::Status s = sel_dirs->SetPath(kDeep); !s.ok()) return Failed(s.message());
  if (!Shoot(sel, out + "/custom-app-deep.png")) return false;
  tabulon::frmAbout* about = windows.ShowAbout();
  if (!Shoot(about, out + "/about.png")) return false;

  if (focus && !TakeFocusPictures(windows, out)) return false;

  if (viewers) {
    // Presses Internet Explorer and Excel, which open the desktop's browser
    // and spreadsheet on the reports; gives each time to come up.
    about->close();
    sel->close();
    for (const auto& [button, picture] :
         {std::pair{"Command5", "/browser.png"}, std::pair{"Command2", "/spreadsheet.png"}}) {
      auto* viewer = Control<QPushButton>(process, button);
      if (!viewer) return false;
      viewer->click();
      for (int i = 0; i < kViewerShots; ++i)
        if (!Shoot(nullptr, out + picture)) return false;
    }
  }
  windows.End();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  const QString out = argc > 1 ? argv[1] : ".";
  const bool viewers = argc > 2 && std::string(argv[2]) == "--viewers";
  const bool focus = argc > 2 && std::string(argv[2]) == "--focus";
  if (!QDir().mkpath(out)) {
    Failed("cannot create " + out.toStdString());
    return 1;
  }
  const std::string prefix = QDir::tempPath().toStdString() + "/tabulon-shots";
  QDir prefix_dir(QString::fromStdString(prefix));
  if (!prefix_dir.removeRecursively()) {
    Failed("cannot remove the old " + prefix);
    return 1;
  }
  bool ok = TakePictures(prefix, out, viewers, focus);
  if (!prefix_dir.removeRecursively()) ok = Failed("cannot remove " + prefix);
  return ok ? 0 : 1;
}
