/*
 * Drives the window that follows an inventory, and the windows opened from it, by clicking
 * buttons, triggering menu actions and emitting widget signals, then compares status text, boxes
 * and stored choices. Each test runs an inventory first, since it needs the process window. A
 * choice made in the Custom App Selection window goes into SharedState, and the directory boxes
 * pick up its name at the next inventory rather than at once. Windows come and go during a test,
 * so a pointer is fetched again before a reopened window is used.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_process.h"
#include "ui/help_texts.h"
#include "ui/list_controls.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

using TaskComplete = UiTest;

// A tab click replaces the status with that tab's prompt, while each Select Application click adds
// its sentence to whatever is there, so two clicks leave it twice. Opening help changes neither
// the status nor the page.
TEST_F(TaskComplete, TabsSetTheStatusAndSelectApplicationAppends) {
  prefix.Dir("data");
  InventoryOf("c:\\data");
  frmProcess* p = windows->process();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->windowTitle(), "  Task Complete...");
  auto* tabs = Find<QTabWidget>(p, "SSTab1");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(tabs->tabText(0), "Spreadsheets");
  EXPECT_EQ(tabs->tabText(1), "Web Browsers");
  EXPECT_EQ(tabs->tabText(2), "Custom Apps");
  EXPECT_EQ(Find<QTextEdit>(p, "Text1(1)")->toPlainText(), "Activate a Spreadsheet...");
  EXPECT_NE(Find<QFrame>(p, "Shape1(2)"), nullptr);
  // Emitting the signal makes no mouse press, so Qt does not switch pages by itself; the index of
  // 2 checked at the end has to come from the window's own handlers.
  emit tabs->tabBar()->tabBarClicked(1);
  EXPECT_EQ(p->StatusText(), "Activate a Web Page...");
  emit tabs->tabBar()->tabBarClicked(2);
  EXPECT_EQ(p->StatusText(), "Activate a Custom App...");
  Click(p, "Command6");
  EXPECT_EQ(p->StatusText(), "Activate a Custom App...Please select either TEXT or HTML.");
  Click(p, "Command6");
  EXPECT_EQ(p->StatusText(),
            "Activate a Custom App...Please select either TEXT or HTML.Please select either TEXT or HTML.");
  EXPECT_NE(windows->fileSel(), nullptr);
  // A double-click replaces the text as a single click does, which drops both added sentences.
  emit tabs->tabBar()->tabBarDoubleClicked(2);
  EXPECT_EQ(p->StatusText(), "Activate a Custom App...");
  p->findChild<QAction*>("mnuHelp")->trigger();
  EXPECT_EQ(p->StatusText(), "Activate a Custom App...");
  EXPECT_EQ(tabs->currentIndex(), 2);
}

// Overflow must show in three ways together: a document taller than the viewport, a visible scroll
// bar and a filled tooltip. A text that fits must show none of them, and StatusText gives the full
// text either way.
TEST_F(TaskComplete, TheStatusBoxShowsItsWholeTextWhereItCan) {
  prefix.Dir("data");
  InventoryOf("c:\\data");
  frmProcess* p = windows->process();
  ASSERT_NE(p, nullptr);
  auto* box = Find<QTextEdit>(p, "Text1(1)");
  struct Case {
    const char* text;
    bool whole;  // it all shows, without a scroll bar
  };
  const Case cases[] = {
      {"Activate a Spreadsheet...", true},
      {"Activate a Custom App...Please select either TEXT or HTML.", true},
      {"Select a Custom App first.Please select either TEXT or HTML.", true},
      {"Select a Custom App first.Please select either TEXT or HTML.Please select either TEXT or "
       "HTML.Please select either TEXT or HTML.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    p->SetStatus(c.text);
    Settle();
    const bool fits = box->document()->size().height() <= box->viewport()->height();
    EXPECT_EQ(fits, c.whole) << box->document()->size().height() << " in "
                             << box->viewport()->height();
    // isVisible is also false while a parent is hidden, so the long text passes only with the
    // window on the screen.
    EXPECT_EQ(box->verticalScrollBar()->isVisible(), !c.whole);
    EXPECT_EQ(box->toolTip().isEmpty(), c.whole);
    EXPECT_EQ(p->StatusText(), c.text);
  }
  EXPECT_GE(box->font().pointSizeF(), 9.75);  // a short text keeps the box's own font
}

TEST_F(TaskComplete, NewKeepsTheCustomAppNameInTheDirectoryBoxes) {
  prefix.Dir("one");
  prefix.Dir("two");
  prefix.File("apps/viewer.exe", "#!/bin/sh\n");
  InventoryOf("c:\\one");
  frmProcess* p = windows->process();
  ASSERT_NE(p, nullptr);
  // No app is chosen yet, so the name part is empty and the text ends at the backslash.
  EXPECT_EQ(Find<QLineEdit>(p, "Text4")->text(), "DIR: c:\\one\\");
  Click(p, "Command6");
  frmFile_Sel* sel = windows->fileSel();
  ASSERT_NE(sel, nullptr);
  Find<DirList>(sel, "dirDirectory")->SetPath("c:\\apps");
  ASSERT_TRUE(Find<FileList>(sel, "filFiles")->Select("viewer.exe"));
  // Select picks the row from code, so the click signal is emitted by hand; its handler fills the
  // name box, and with that box empty OK would only ask for a file.
  emit Find<FileList>(sel, "filFiles")->fileClicked();
  Click(sel, "cmdOK");
  Settle();
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\apps\\");
  EXPECT_EQ(SharedState().App_File_Name, "viewer.exe");
  EXPECT_EQ(Find<QLineEdit>(p, "Text4")->text(), "DIR: c:\\one\\");  // not refreshed
  Click(p, "Command9");
  Settle();
  InventoryOf("c:\\two");
  p = windows->process();
  ASSERT_NE(p, nullptr);
  for (const char* box : {"Text2", "Text3", "Text4"})
    EXPECT_EQ(Find<QLineEdit>(p, box)->text(), "DIR: c:\\two\\viewer.exe") << box;
}

TEST_F(TaskComplete, AboutFromTwoWindowsIsOneWindowThatOutlivesThem) {
  InventoryOf("c:\\work");
  frmProcess* p = windows->process();
  ASSERT_NE(p, nullptr);
  p->findChild<QAction*>("mnuAbout")->trigger();
  QWidget* about = windows->about();
  ASSERT_NE(about, nullptr);
  Click(p, "Command6");
  windows->fileSel()->findChild<QAction*>("mnuAbout")->trigger();
  // The same pointer shows that the second request reused the open window instead of making
  // another.
  EXPECT_EQ(windows->about(), about);
  windows->fileSel()->close();
  Click(p, "Command9");  // New
  Settle();
  // This check comes before the use of about, which would be a dangling pointer if the window had
  // gone with those that opened it.
  ASSERT_NE(windows->about(), nullptr);
  EXPECT_TRUE(about->isVisible());
  Click(about, "cmdOK");
  Settle();
  EXPECT_EQ(windows->about(), nullptr);
  EXPECT_FALSE(ended);  // the Directory Selection window is still shown
}

// The loop ties each menu action to the text and caption of its help function. It would still pass
// if a function's wording changed, so the literals after it pin parts of the wording itself.
TEST_F(TaskComplete, HelpBoxesShowTheirExactTexts) {
  InventoryOf("c:\\work");
  frmProcess* p = windows->process();
  ASSERT_NE(p, nullptr);
  struct Case {
    QWidget* window;
    const char* action;
    HelpBox box;
  };
  frmFile_IO* io = windows->ShowFileIO();
  // This has to come before the table, which reads windows->fileSel() while it is being built.
  Click(p, "Command6");
  const Case cases[] = {
      {p, "mnuSpreadsheets", SpreadsheetsHelp()}, {p, "mnuWeb_Browsers", WebBrowsersHelp()},
      {p, "mnuCustom_Apps", CustomAppsHelp()},    {p, "mnuHelp", TaskCompleteHelp()},
      {io, "mnuHelp", DirectorySelectionHelp()},  {io, "mnuLicense", LicenseInformation()},
      {windows->fileSel(), "mnuHelp", CustomAppSelectionHelp()},
  };
  for (const Case& c : cases) {
    // Cleared so that the count of one and index 0 refer to this action's box alone.
    boxes.boxes.clear();
    c.window->findChild<QAction*>(c.action)->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.action;
    EXPECT_EQ(boxes.boxes[0].text, c.box.text);
    EXPECT_EQ(boxes.boxes[0].caption, c.box.caption);
    EXPECT_EQ(boxes.boxes[0].style, kStyleOk);
  }
  const std::string dir_help = DirectorySelectionHelp().text;
  // Spaces and carriage returns are part of the match, so tidying the help text breaks it.
  EXPECT_NE(dir_help.find("display. \r\r[ FIRST TIME ? ]\r\rTry selecting"), std::string::npos);
  EXPECT_EQ(LicenseInformation().text, "      ");
  EXPECT_EQ(LicenseInformation().caption, "Tabulon Maker -- User License Help Screen");
  EXPECT_NE(TaskCompleteHelp().text.find("subdirectories.   The purpose"), std::string::npos);
  EXPECT_NE(SpreadsheetsHelp().text.find("Corp.\r\rWarning: Everytime you select a Spreadsheet, a new Spreadheet task"),
            std::string::npos);
  EXPECT_NE(CustomAppSelectionHelp().text.find("[TRY SELECTING: C:\\WINDOWS\\NOTEPAD.EXE] "),
            std::string::npos);
}

// OK looks at the name box only to refuse an empty one. What it stores is the directory shown and
// the name selected in the file list.
TEST_F(TaskComplete, CustomAppSelectionNames) {
  prefix.File("apps/tool.exe", "x");
  prefix.File("apps/readme.txt", "x");
  prefix.File("tool2.EXE", "x");
  prefix.Dir("other");
  InventoryOf("c:\\work");
  Click(windows->process(), "Command6");
  frmFile_Sel* sel = windows->fileSel();
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->windowTitle(), "Please Select an Application to Display Your Directory Information.");
  auto* files = Find<FileList>(sel, "filFiles");
  auto* dirs = Find<DirList>(sel, "dirDirectory");
  auto* type = Find<QComboBox>(sel, "cboFileType");
  auto* name = Find<QLineEdit>(sel, "txtFileName");
  EXPECT_EQ(type->currentText(), "Executable (*.EXE)");
  // The window opens at the drive's root, not at the inventoried c:\work, so tool.exe in c:\apps
  // is not listed yet.
  EXPECT_EQ(files->directory(), "c:\\");
  // tool2.EXE, and command.com, a program the user may run though it is not
  // *.EXE.
  ASSERT_EQ(files->count(), 2);
  EXPECT_EQ(files->item(0)->text(), "command.com");
  EXPECT_EQ(files->item(1)->text(), "tool2.EXE");

  // Empty name box: asked to select a file.
  Click(sel, "cmdOK");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "You must first select a file!");

  dirs->SetPath("c:\\apps");
  EXPECT_EQ(Find<QLabel>(sel, "lblDirName")->text(), "c:\\apps");
  type->setCurrentIndex(1);
  // QComboBox sends activated only for a user's choice, not for setCurrentIndex, so the test emits
  // it to run the handler.
  emit type->activated(1);
  // The second type lists readme.txt as well as tool.exe.
  EXPECT_EQ(files->count(), 2);
  // Selected, then edited: the selected name is stored.
  ASSERT_TRUE(files->Select("tool.exe"));
  emit files->fileClicked();
  EXPECT_EQ(name->text(), "tool.exe");
  name->setText("edited.exe");
  Click(sel, "cmdOK");
  Settle();
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\apps\\");
  EXPECT_EQ(SharedState().App_File_Name, "tool.exe");
  EXPECT_EQ(windows->fileSel(), nullptr);

  // Typed without selecting, in another directory: the directory is stored,
  // the name is empty.
  Click(windows->process(), "Command6");
  sel = windows->fileSel();
  Find<DirList>(sel, "dirDirectory")->SetPath("c:\\other");
  // The typed text gets past the empty-name check, but no row is selected in c:\other, so the
  // stored name becomes empty and the earlier tool.exe is not kept.
  Find<QLineEdit>(sel, "txtFileName")->setText("typed.exe");
  Click(sel, "cmdOK");
  Settle();
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\other\\");
  EXPECT_EQ(SharedState().App_File_Name, "");
  // Custom App Selection's OK leaves the status box alone.
  EXPECT_EQ(windows->process()->StatusText(),
            "Activate a Spreadsheet...Please select either TEXT or HTML."
            "Please select either TEXT or HTML.");

  // A double-click completes OK at once; a program in the root gives "c:\".
  Click(windows->process(), "Command6");
  sel = windows->fileSel();
  Find<DirList>(sel, "dirDirectory")->SetPath("c:\\");
  files = Find<FileList>(sel, "filFiles");
  ASSERT_TRUE(files->Select("tool2.EXE"));
  // Neither fileClicked nor cmdOK comes first, so the double-click handler alone must take the
  // name and finish the choice.
  emit files->fileDoubleClicked();
  Settle();
  // The root already ends in a backslash and gets no second one, whereas c:\apps was stored as
  // c:\apps\.
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\");
  EXPECT_EQ(SharedState().App_File_Name, "tool2.EXE");
}

}  // namespace
}  // namespace tabulon::testing
