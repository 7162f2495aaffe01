/*
 * Sets up the program's windows inside a temporary prefix and drives them through child widgets
 * found by object name. The constructor enters the work folder before creating the windows; the
 * destructor drops the windows first and leaves the folder last. The inventory helpers build on
 * the click and settle steps, so pending events have run before a test looks at the result.
 */
#include "ui/window_fixture.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <climits>

#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"

namespace tabulon::testing {

UiTest::UiTest() : app{exec, boxes, "c:\\Tabulon App"} {
  prefix.Dir("Tabulon App");
  prefix.Dir("work");
  char buf[PATH_MAX];
  old_cwd = getcwd(buf, sizeof buf) ? buf : "/";
  EXPECT_EQ(chdir(prefix.c("work").c_str()), 0);
  windows = std::make_unique<Windows>(app);
  windows->set_end_handler([this] { ended = true; });
}

UiTest::~UiTest() {
  // The windows go while the app context and message boxes they were built on still exist.
  windows.reset();
  Settle();
  EXPECT_EQ(chdir(old_cwd.c_str()), 0);
}

void UiTest::Settle() {
  for (int i = 0; i < 3; ++i) {
    // Deferred deletions are sent explicitly because processEvents alone does not run them outside
    // an event loop. Further rounds catch events posted by earlier ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

void UiTest::Click(QWidget* window, const char* button) {
  QPushButton* b = Find<QPushButton>(window, button);
  if (b) b->click();
}

void UiTest::Activate(QWidget* window) {
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

void UiTest::Press(QWidget* control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  control->setFocus();
  QTest::keyClick(control->window()->windowHandle(), key, modifiers);
}

bool UiTest::OpenEntry(QWidget* window, const std::string& name) {
  auto* list = Find<DirList>(window, "dirDirectory");
  if (!list) return false;
  const QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
  // The first match wins: "data" would also open an earlier entry ending in "mydata".
  for (int i = 0; i < list->count(); ++i) {
    // The entry's host path (its name as the file system's bytes); the text
    // shows control characters as pictures.
    if (list->item(i)->data(Qt::UserRole).toByteArray().endsWith(bytes)) {
      emit list->itemActivated(list->item(i));
      return true;
    }
  }
  return false;
}

UiTest::EveryWindow UiTest::OpenEveryWindow() {
  prefix.Dir("data");
  InventoryOf("c:\\data");
  frmProcess* process = windows->process();
  if (process) Click(process, "Command6");
  // Braced initializers run left to right, after the click above.
  return {windows->ShowFileIO(), process, windows->fileSel(), windows->ShowAbout()};
}

void UiTest::InventoryOf(const std::string& dos_dir) {
  frmFile_IO* io = windows->ShowFileIO();
  auto* list = Find<DirList>(io, "dirDirectory");
  ASSERT_TRUE(list->SetPath(dos_dir).ok()) << dos_dir;
  Click(io, "cmdOK");
  Settle();
}

}  // namespace tabulon::testing
