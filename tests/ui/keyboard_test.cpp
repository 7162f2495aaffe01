#include <unistd.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

// The windows driven with the keys, as a keyboard user drives them.
class Keyboard : public UiTest {
 protected:
  // Double-clicks an entry of a list as the window system would deliver it.
  static void DoubleClick(QListWidget* list, QListWidgetItem* item) {
    QPoint at = list->viewport()->mapTo(list->window(), list->visualItemRect(item).center());
    QTest::mouseDClick(list->window()->windowHandle(), Qt::LeftButton, {}, at);
  }
  // Waits until the event loop has closed `window` (a button pressed by its
  // shortcut clicks a moment later, as it shows itself pressed first). The
  // press may run a whole inventory meanwhile: the deadline is only for a
  // window that never closes.
  static bool Closed(const QPointer<QWidget>& window) {
    return QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 120000);
  }
  // The name a test uses for the control that has the focus in `window`.
  static std::string Focused(QWidget* window) {
    QWidget* w = window->focusWidget();
    if (!w) return "(none)";
    if (qobject_cast<QTabBar*>(w)) w = w->parentWidget();  // the tab control's strip
    return w->objectName().toStdString();
  }
  // The controls that Tab visits from the first one, and those that
  // Shift+Tab visits from there, each until it is back at the first.
  static std::vector<std::string> Walk(QWidget* window, Qt::Key key, size_t at_most) {
    std::vector<std::string> seen{Focused(window)};
    for (size_t i = 0; i < at_most; ++i) {
      Press(window->focusWidget(), key);
      seen.push_back(Focused(window));
      if (seen.back() == seen.front()) break;
    }
    return seen;
  }
};

TEST_F(Keyboard, EnterPressesOkFromEveryControlOfBothSelectionWindows) {
  ASSERT_EQ(chdir(prefix.c().c_str()), 0);  // the list opens at "c:\": nothing is chosen yet
  prefix.Dir("docs");
  struct Case {
    bool custom_app;  // Custom App Selection, else Directory Selection
    const char* control;
    Qt::Key key;
  };
  const Case cases[] = {
      {false, "dirDirectory", Qt::Key_Return}, {false, "dirDirectory", Qt::Key_Enter},
      {false, "drvDrive", Qt::Key_Return},     {false, "cmdOK", Qt::Key_Enter},
      {true, "txtFileName", Qt::Key_Return},   {true, "filFiles", Qt::Key_Return},
      {true, "cboFileType", Qt::Key_Enter},    {true, "dirDirectory", Qt::Key_Return},
      {true, "drvDrive", Qt::Key_Return},      {true, "cmdOK", Qt::Key_Return},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.custom_app ? "Custom App Selection " : "Directory Selection ") +
                 c.control + (c.key == Qt::Key_Enter ? " Enter" : " Return"));
    boxes.boxes.clear();
    QWidget* window = c.custom_app ? static_cast<QWidget*>(windows->ShowFileSel())
                                   : static_cast<QWidget*>(windows->ShowFileIO());
    Activate(window);
    auto* dirs = Find<DirList>(window, "dirDirectory");
    dirs->setCurrentRow(dirs->count() - 1);  // "docs" highlighted, not opened
    Press(Find(window, c.control), c.key);
    // OK ran: with nothing chosen it asks for a choice and stays.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.custom_app ? "You must first select a file!"
                                                : "You must first select a directory!");
    EXPECT_EQ(dirs->path(), "c:\\");  // Enter opened nothing
    EXPECT_TRUE(window->isVisible());
  }
}

TEST_F(Keyboard, EnterOnCancelCancelsAndEscapeCancelsFromEveryControl) {
  struct Case {
    bool custom_app;
    const char* control;
    Qt::Key key;
  };
  const Case cases[] = {
      {false, "cmdCancel", Qt::Key_Return}, {true, "cmdCancel", Qt::Key_Enter},
      {false, "dirDirectory", Qt::Key_Escape}, {false, "drvDrive", Qt::Key_Escape},
      {false, "cmdOK", Qt::Key_Escape},        {true, "txtFileName", Qt::Key_Escape},
      {true, "filFiles", Qt::Key_Escape},      {true, "cboFileType", Qt::Key_Escape},
      {true, "dirDirectory", Qt::Key_Escape},  {true, "drvDrive", Qt::Key_Escape},
  };
  windows->ShowAbout();  // keeps the program from ending when a window closes
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    QWidget* window = c.custom_app ? static_cast<QWidget*>(windows->ShowFileSel())
                                   : static_cast<QWidget*>(windows->ShowFileIO());
    Activate(window);
    QPointer<QWidget> watched(window);
    Press(Find(window, c.control), c.key);
    EXPECT_TRUE(Closed(watched));
    Settle();
    EXPECT_TRUE(boxes.boxes.empty());
  }
  EXPECT_EQ(SharedState().Inventory_Dir, "");
  EXPECT_EQ(SharedState().App_File_Name, "");
}

TEST_F(Keyboard, ChoosingWithTheKeysAndWithDoubleClicks) {
  prefix.File("apps/tool.exe", "x");
  prefix.File("apps/zed.exe", "x");
  prefix.File("docs/letter.txt", "dear");
  frmFile_IO* io = windows->ShowFileIO();
  Activate(io);
  auto* dirs = Find<DirList>(io, "dirDirectory");
  ASSERT_EQ(dirs->path(), "c:\\");
  // A double-click opens a folder; Space opens the highlighted one.
  QListWidgetItem* apps = dirs->findItems("apps", Qt::MatchExactly).value(0);
  ASSERT_NE(apps, nullptr);
  DoubleClick(dirs, apps);
  EXPECT_EQ(dirs->path(), "c:\\apps");
  Press(dirs, Qt::Key_Home);  // c:\, highlighted only
  EXPECT_EQ(dirs->path(), "c:\\apps");
  Press(dirs, Qt::Key_Space);
  EXPECT_EQ(dirs->path(), "c:\\");
  dirs->setCurrentItem(dirs->findItems("docs", Qt::MatchExactly).value(0));
  Press(dirs, Qt::Key_Space);
  EXPECT_EQ(Find<QLabel>(io, "lblDirName")->text(), "c:\\docs");
  // Enter then inventories the folder that is open.
  Press(dirs, Qt::Key_Return);
  Settle();
  ASSERT_NE(windows->process(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
  EXPECT_EQ(SharedState().Inventory_Dir, "c:\\docs\\");
  EXPECT_NE(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")).find("letter.txt"), std::string::npos);

  // Custom App Selection: the arrow keys select a file as a click does, and
  // Enter completes OK.
  frmFile_Sel* sel = windows->ShowFileSel();
  Activate(sel);
  Find<DirList>(sel, "dirDirectory")->SetPath("c:\\apps");
  auto* files = Find<FileList>(sel, "filFiles");
  Press(files, Qt::Key_Down);  // the first Down selects the first file
  EXPECT_EQ(Find<QLineEdit>(sel, "txtFileName")->text(), "tool.exe");
  Press(files, Qt::Key_Down);
  EXPECT_EQ(Find<QLineEdit>(sel, "txtFileName")->text(), "zed.exe");
  Press(files, Qt::Key_Enter);
  Settle();
  EXPECT_EQ(windows->fileSel(), nullptr);
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\apps\\");
  EXPECT_EQ(SharedState().App_File_Name, "zed.exe");

  // A double-click on a file still completes OK at once.
  sel = windows->ShowFileSel();
  Find<DirList>(sel, "dirDirectory")->SetPath("c:\\apps");
  files = Find<FileList>(sel, "filFiles");
  QListWidgetItem* tool = files->findItems("tool.exe", Qt::MatchExactly).value(0);
  ASSERT_NE(tool, nullptr);
  DoubleClick(files, tool);
  Settle();
  EXPECT_EQ(windows->fileSel(), nullptr);
  EXPECT_EQ(SharedState().App_File_Name, "tool.exe");
}

TEST_F(Keyboard, TabAndShiftTabVisitEveryControlOfEachWindow) {
  prefix.Dir("data");
  InventoryOf("c:\\data");
  frmProcess* process = windows->process();
  ASSERT_NE(process, nullptr);
  auto* tabs = Find<QTabWidget>(process, "SSTab1");
  struct Case {
    const char* window;
    int tab;  // Task Complete's current tab
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"Directory Selection", -1, {"dirDirectory", "drvDrive", "cmdOK", "cmdCancel"}},
      {"Custom App Selection", -1,
       {"txtFileName", "filFiles", "cboFileType", "dirDirectory", "drvDrive", "cmdOK",
        "cmdCancel"}},
      {"Task Complete", 0, {"SSTab1", "Command2", "Command4", "Text2", "Text1(1)", "Command9",
                            "Command1"}},
      {"Task Complete", 1, {"SSTab1", "Command5", "Command3", "Text3", "Text1(1)", "Command9",
                            "Command1"}},
      {"Task Complete", 2, {"SSTab1", "Command6", "Command7", "Command8", "Text4", "Text1(1)",
                            "Command9", "Command1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + " tab " + std::to_string(c.tab));
    QWidget* window = c.tab >= 0 ? static_cast<QWidget*>(process)
                      : std::string(c.window) == "Directory Selection"
                          ? static_cast<QWidget*>(windows->ShowFileIO())
                          : static_cast<QWidget*>(windows->ShowFileSel());
    if (c.tab >= 0) tabs->setCurrentIndex(c.tab);
    const std::string status = process->StatusText();
    Activate(window);
    Find(window, c.order.front().c_str())->setFocus();
    std::vector<std::string> forward = c.order, backward = c.order;
    forward.push_back(c.order.front());
    std::reverse(backward.begin() + 1, backward.end());
    backward.push_back(c.order.front());
    EXPECT_EQ(Walk(window, Qt::Key_Tab, c.order.size() + 2), forward);
    EXPECT_EQ(Walk(window, Qt::Key_Backtab, c.order.size() + 2), backward);
    EXPECT_EQ(process->StatusText(), status);  // the status box took no tab character
  }
}

TEST_F(Keyboard, TabsByKeyEnterOnAFocusedButtonAndSelectApplicationTakesTheKeyboard) {
  InventoryOf("c:\\work");
  frmProcess* process = windows->process();
  ASSERT_NE(process, nullptr);
  Activate(process);
  auto* tabs = Find<QTabWidget>(process, "SSTab1");
  Press(tabs->tabBar(), Qt::Key_Right);  // the next tab, as a click on it
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(process->StatusText(), "Activate a Web Page...");
  Press(tabs->tabBar(), Qt::Key_Right);
  EXPECT_EQ(process->StatusText(), "Activate a Custom App...");
  // Enter presses the button that has the focus.
  auto* select = Find<QPushButton>(process, "Command6");
  Press(select, Qt::Key_Return);
  frmFile_Sel* sel = windows->fileSel();
  ASSERT_NE(sel, nullptr);
  EXPECT_TRUE(QTest::qWaitForWindowActive(sel));
  // Back in Task Complete, a second press brings the open window back with
  // the keyboard, and keeps what was typed in it.
  Find<QLineEdit>(sel, "txtFileName")->setText("typed");
  Activate(process);
  select->click();
  EXPECT_EQ(windows->fileSel(), sel);
  EXPECT_TRUE(QTest::qWaitForWindowActive(sel));
  EXPECT_EQ(QApplication::activeWindow(), sel);
  EXPECT_EQ(Find<QLineEdit>(sel, "txtFileName")->text(), "typed");
  // Enter closes the About window, as its OK does.
  QWidget* about = windows->ShowAbout();
  Activate(about);
  Press(Find(about, "cmdOK"), Qt::Key_Enter);
  Settle();
  EXPECT_EQ(windows->about(), nullptr);
}

TEST_F(Keyboard, EnterInAnOpenDriveListOnlyPicksTheDrive) {
  for (bool custom_app : {false, true}) {
    SCOPED_TRACE(custom_app ? "Custom App Selection" : "Directory Selection");
    QWidget* window = custom_app ? static_cast<QWidget*>(windows->ShowFileSel())
                                 : static_cast<QWidget*>(windows->ShowFileIO());
    Activate(window);
    auto* drives = Find<QComboBox>(window, "drvDrive");
    const size_t commands = runner.commands.size();
    drives->setFocus();
    drives->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drives->view()->isVisible(); }));
    QTest::keyClick(drives->view(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(runner.commands.size(), commands);  // no inventory started
    EXPECT_TRUE(boxes.boxes.empty());             // and no "select a file" box
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(windows->process(), nullptr);
    window->close();
    Settle();
  }
}

TEST_F(Keyboard, EscapeInAnOpenDropDownListClosesOnlyTheList) {
  struct Case {
    bool custom_app;
    const char* list;
  };
  const Case cases[] = {{false, "drvDrive"}, {true, "drvDrive"}, {true, "cboFileType"}};
  windows->ShowAbout();  // keeps the program from ending when a window closes
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.custom_app ? "Custom App Selection " : "Directory Selection ") +
                 c.list);
    QWidget* window = c.custom_app ? static_cast<QWidget*>(windows->ShowFileSel())
                                   : static_cast<QWidget*>(windows->ShowFileIO());
    Activate(window);
    QPointer<QWidget> watched(window);
    auto* list = Find<QComboBox>(window, c.list);
    Press(list, Qt::Key_Down, Qt::AltModifier);  // opens the list
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }));
    QTest::keyClick(list->view()->window()->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !list->view()->isVisible(); }));
    Settle();
    ASSERT_TRUE(watched);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(ended);
    // With the list closed, Escape cancels the window as before.
    Activate(window);
    Press(list, Qt::Key_Escape);
    EXPECT_TRUE(Closed(watched));
    Settle();
  }
  EXPECT_TRUE(boxes.boxes.empty());
  // Escape closes the About window, as its OK does.
  QPointer<QWidget> about(windows->about());
  ASSERT_TRUE(about);
  Activate(about);
  Press(Find(about, "cmdOK"), Qt::Key_Escape);
  EXPECT_TRUE(Closed(about));
}

TEST_F(Keyboard, ArrowKeysGetPastADriveThatCannotBeOpened) {
  // Drives c:, e: (its medium gone), h: and z: (both the test's own folder).
  ASSERT_EQ(symlink("/nonexistent-medium", (prefix.prefix() + "/dosdevices/e:").c_str()), 0);
  frmFile_IO* io = windows->ShowFileIO();
  Activate(io);
  auto* drives = Find<DriveList>(io, "drvDrive");
  auto* dirs = Find<DirList>(io, "dirDirectory");
  struct Step {
    Qt::Key key;
    char drive;     // the drive both lists show afterwards
    size_t errors;  // "Drive error!" boxes so far
  };
  const Step steps[] = {
      {Qt::Key_Down, 'c', 1},  // e: cannot be opened: back to c:
      {Qt::Key_Down, 'h', 1},  // the next Down goes on past e:
      {Qt::Key_Down, 'z', 1}, {Qt::Key_Up, 'h', 1}, {Qt::Key_Up, 'h', 2},  // e: again: back to h:
      {Qt::Key_Up, 'c', 2},                                                // and on past it
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.key == Qt::Key_Down ? "Down to " : "Up to ") + step.drive);
    Press(drives, step.key);
    EXPECT_EQ(drives->drive(), step.drive);
    EXPECT_EQ(drives->currentIndex(), drives->findData(QVariant(QChar(step.drive))));
    EXPECT_EQ(dirs->path()[0], step.drive);
    ASSERT_EQ(boxes.boxes.size(), step.errors);
    EXPECT_EQ(boxes.boxes.back().text, "Drive error!");
  }
}

}  // namespace
}  // namespace tabulon::testing
