/*
 * Drives the buttons that open the inventory reports, from the press in the Task Complete window
 * to the program that ends up running. Each test makes an inventory first, since the reports and
 * the window come from it. Results are read from the command lines the runner recorded, the logs
 * that started programs write, and the text of the status box. Programs run on after a press
 * returns, so their logs are waited for. Other tests cover which scratch listings survive Quit and
 * Exit.
 */
#include <signal.h>
#include <sys/stat.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <fstream>
#include <thread>

#include "exec/scratch_files.h"
#include "launch/launcher.h"
#include "support/real_viewer.h"
#include "support/open_watch.h"
#include "support/wait_for.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

class Launch : public UiTest {
 protected:
  // Expects rather than asserts, because a fatal assertion cannot be used in a function that
  // returns a value; a null result goes back to the caller.
  frmProcess* Inventory() {
    prefix.Dir("data");
    InventoryOf("c:\\data");
    frmProcess* p = windows->process();
    EXPECT_NE(p, nullptr);
    return p;
  }
  // A program that records its arguments in app.log.
  void App(const std::string& rel) {
    // The script appends, so each run adds one line and the line count is the number of starts. $*
    // joins the arguments with blanks.
    prefix.File(rel, "#!/bin/sh\necho \"$*\" >> \"" + prefix.root() + "/app.log\"\n");
    chmod(prefix.c(rel).c_str(), 0755);
  }
  // The lines of app.log once it has `expected` of them, or after kWaitDeadline.
  std::vector<std::string> AppCalls(size_t expected) {
    const std::string log = prefix.root() + "/app.log";
    // A timeout is not reported here: the lines present are returned, and the size check in the
    // caller fails on too few.
    WaitFor([&] { return ReadLines(log).size() >= expected; });
    return ReadLines(log);
  }
  // Picks a program through the Custom App Selection window. A failed assertion only leaves this
  // helper, and the calling test goes on with whatever was chosen before.
  void ChooseApp(frmProcess* p, const std::string& dir, const std::string& file) {
    Click(p, "Command6");
    frmFile_Sel* sel = windows->fileSel();
    ASSERT_NE(sel, nullptr);
    ASSERT_TRUE(Find<DirList>(sel, "dirDirectory")->SetPath(dir).ok());
    auto* files = Find<FileList>(sel, "filFiles");
    files->SetPattern("*.*");
    ASSERT_TRUE(files->Select(file)) << file;
    // Selecting the row in code is followed by the click signal, so that the window takes the file
    // over before OK is pressed.
    emit files->fileClicked();
    Click(sel, "cmdOK");
    Settle();
  }
  // Counts viewer searches: runs of the batch file whose text sends a listing to tabulon1.dir. It
  // needs runner.batches to have an entry for every command, at the same index; each match adds 1
  // to n.
  size_t Searches() const {
    size_t n = 0;
    for (size_t i = 0; i < runner.commands.size(); ++i)
      n += runner.commands[i] == Batch_Command_Line &&
           runner.batches[i].find("> c:\\tabulon1.dir") != std::string::npos;
    return n;
  }
};

TEST_F(Launch, ViewerButtonsFoundAndNotFound) {
  struct Case {
    const char* button;
    const char* viewer;
    const char* report;
    const char* not_found;
  };
  const Case cases[] = {
      {"Command2", "excel.exe", "FILE_DAT.txt", "Excel not found on C: Drive."},
      {"Command4", "1-2-3.exe", "FILE_DAT.txt", "Lotus 1-2-3 not found on C: Drive."},
      {"Command3", "netscape.exe", "FILE_DAT.html", "Netscape not found on C: Drive."},
      {"Command5", "iexplore.exe", "FILE_DAT.html", "Internet Explorer not found on C: Drive."},
  };
  frmProcess* p = Inventory();
  ASSERT_NE(p, nullptr);
  int started = 0;
  for (const Case& c : cases) {
    Click(p, c.button);
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(windows->notice()->isVisible());
    EXPECT_EQ(p->StatusText(), "Activate a Spreadsheet...") << c.button;  // found: unchanged
    // The log is cumulative, so after the third button three lines are expected and the last one
    // names netscape.exe.
    std::vector<std::string> calls = prefix.ViewerCalls(++started);
    ASSERT_EQ(calls.size(), static_cast<size_t>(started));
    // The same report appears in two spellings: the command line carries the short DOS path, and
    // the program receives the path on the host.
    EXPECT_EQ(calls.back(), std::string(c.viewer) + " " + prefix.c("Tabulon App/") + c.report);
    EXPECT_EQ(runner.commands.back(), "c:\\command.com /c C:\\viewers\\" + std::string(c.viewer) +
                                          " c:\\tabulo~1\\" + c.report);
  }
  prefix.RemoveViewers();
  for (const Case& c : cases) {
    Click(p, c.button);
    EXPECT_EQ(p->StatusText(), c.not_found);
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(windows->notice()->isVisible());
  }
  // Still 4, the starts of the first loop: the four presses without viewers added none.
  EXPECT_EQ(prefix.ViewerCalls(started).size(), static_cast<size_t>(started));
  EXPECT_FALSE(ended);
}

TEST_F(Launch, WithNoProgramToOpenAReportTheStatusBoxSaysWhatToInstall) {
  frmProcess* p = Inventory();
  ASSERT_NE(p, nullptr);
  RealViewerOnDriveC viewer(prefix);  // our own viewer, and no program on the PATH
  struct Case {
    const char* button;
    const char* said;
  };
  const Case cases[] = {
      {"Command2",
       "No spreadsheet program to open FILE_DAT.txt: install LibreOffice Calc or "
       "Gnumeric."},
      {"Command4",
       "No spreadsheet program to open FILE_DAT.txt: install LibreOffice Calc or "
       "Gnumeric."},
      {"Command3",
       "No web browser to open FILE_DAT.html: install a web browser (Firefox or "
       "Chromium)."},
  };
  for (const Case& c : cases) {
    // Pressed from the keyboard: the button has the focus, Space presses it.
    auto* button = Find<QPushButton>(p, c.button);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    Settle();
    EXPECT_EQ(p->StatusText(), c.said) << c.button;
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(windows->notice()->isVisible());
  }
  // Once a spreadsheet is there, it opens the workbook and the box is left as it was.
  viewer.AddRecordingProgram("gnumeric");
  // The loop ended with the browser message in the box, so the text is reset to show whether the
  // next press leaves it alone.
  p->SetStatus("Activate a Spreadsheet...");
  Click(p, "Command2");
  EXPECT_EQ(p->StatusText(), "Activate a Spreadsheet...");
  EXPECT_EQ(viewer.Calls(1),
            std::vector<std::string>{"gnumeric " + prefix.c("Tabulon App/FILE_DAT.xlsx")});
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(Launch, TwoPressesSearchTwiceAndStartTwice) {
  frmProcess* p = Inventory();
  Click(p, "Command3");
  Click(p, "Command3");
  EXPECT_EQ(Searches(), 2u);
  EXPECT_EQ(prefix.ViewerCalls(2).size(), 2u);
}

TEST_F(Launch, CustomAppBeforeAndAfterAChoice) {
  App("My Tools/Report Viewer/show.exe");
  App("My Tools/Report Viewer/my viewer.exe");
  frmProcess* p = Inventory();
  // The inventory runs commands of its own, so the count is taken after it.
  const size_t before = runner.commands.size();
  Click(p, "Command7");  // TEXT before any choice: nothing starts
  EXPECT_EQ(p->StatusText(), "Select a Custom App first.");
  EXPECT_EQ(runner.commands.size(), before);

  ChooseApp(p, "c:\\My Tools\\Report Viewer", "show.exe");
  Find<QTabWidget>(p, "SSTab1")->setCurrentIndex(2);
  Click(p, "Command8");  // it starts: the tab's guidance comes back
  EXPECT_EQ(p->StatusText(), "Activate a Custom App...");
  // In the short names, "My Tools" drops its blank, keeps six letters and gets ~1, giving
  // mytool~1; show.exe already fits eight plus three characters and stays as it is.
  EXPECT_EQ(runner.commands.back(),
            "c:\\command.com /c c:\\mytool~1\\report~1\\show.exe c:\\tabulo~1\\FILE_DAT.html");
  std::vector<std::string> calls = AppCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], prefix.c("Tabulon App/FILE_DAT.html"));

  // A name with a blank goes on the command line by its short name.
  ChooseApp(p, "c:\\My Tools\\Report Viewer", "my viewer.exe");
  Click(p, "Command7");
  EXPECT_EQ(runner.commands.back(),
            "c:\\command.com /c c:\\mytool~1\\report~1\\myview~1.exe c:\\tabulo~1\\FILE_DAT.txt");
  EXPECT_EQ(AppCalls(2).size(), 2u);
  EXPECT_EQ(prefix.ViewerCalls(0).size(), 0u);
}

TEST_F(Launch, CustomAppAfterNewIsStillTheProgramThatWasChosen) {
  App("apps/viewer.exe");
  // A program of the same name in the next inventory's directory must never start.
  prefix.File("next/viewer.exe", "#!/bin/sh\ntouch \"" + prefix.root() + "/wrong\"\n");
  chmod(prefix.c("next/viewer.exe").c_str(), 0755);
  OpenWatch wrong(prefix.c("next/viewer.exe"));
  frmProcess* p = Inventory();
  ChooseApp(p, "c:\\apps", "viewer.exe");
  Click(p, "Command9");  // New
  Settle();
  InventoryOf("c:\\next");
  p = windows->process();
  ASSERT_NE(p, nullptr);
  // The shared path now points at the new inventory, where a viewer.exe also lies. Joining it with
  // the chosen name would start the wrong one, so the command must still say c:\apps.
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\next\\");
  Click(p, "Command7");
  EXPECT_EQ(runner.commands.back(),
            "c:\\command.com /c c:\\apps\\viewer.exe c:\\tabulo~1\\FILE_DAT.txt");
  EXPECT_EQ(AppCalls(1).size(), 1u);
  EXPECT_FALSE(wrong.Opened());
  EXPECT_FALSE(FileExists(prefix.root() + "/wrong"));
}

TEST_F(Launch, QuitCleansUpAndExitLeavesEverything) {
  frmProcess* p = Inventory();
  // Without the file present here, the check for its removal would prove nothing.
  ASSERT_TRUE(FileExists(prefix.c("tabulon0.dir")));
  EXPECT_FALSE(FileExists(prefix.c("tabulon1.dir")));  // no viewer search yet
  Click(p, "Command1");
  EXPECT_TRUE(ended);
  EXPECT_FALSE(FileExists(prefix.c("tabulon0.dir")));
  EXPECT_FALSE(FileExists(prefix.c("tabulon2.dir")));
  // The batch file stays, but its text is now a bare change to the root directory.
  EXPECT_EQ(ReadFile(prefix.c("tabulon_.bat")), "cd \\\r\n");
  EXPECT_TRUE(FileExists(prefix.c("Tabulon App/FILE_DAT.txt")));
}

TEST_F(Launch, QuitAfterASearchRemovesItsListingToo) {
  frmProcess* p = Inventory();
  Click(p, "Command2");
  ASSERT_TRUE(FileExists(prefix.c("tabulon1.dir")));
  Click(p, "Command1");
  EXPECT_TRUE(ended);
  for (const char* listing : {"tabulon0.dir", "tabulon1.dir", "tabulon2.dir"})
    EXPECT_FALSE(FileExists(prefix.c(listing))) << listing;
}

TEST_F(Launch, BadCustomAppsStartNothingAndNothingIsWaitedFor) {
  prefix.File("apps/notes.txt", "not a program");
  prefix.Dir("apps/folder.exe");
  // exec replaces the shell by sleep under the same process number, so the number written by $$ is
  // the one to kill.
  prefix.File("apps/forever.exe", "#!/bin/sh\necho $$ > \"" + prefix.root() + "/forever.pid\"\nexec sleep 600\n");
  chmod(prefix.c("apps/forever.exe").c_str(), 0755);
  frmProcess* p = Inventory();
  ChooseApp(p, "c:\\apps", "notes.txt");
  Click(p, "Command7");
  EXPECT_EQ(runner.commands.back(), "c:\\command.com /c c:\\apps\\notes.txt c:\\tabulo~1\\FILE_DAT.txt");
  // The interpreter's reason comes back, in a message box.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes.back().text,
            "Bad command or file name - c:\\apps\\notes.txt: Permission denied");
  // A directory cannot be picked in the file list; the interpreter refuses it anyway.
  SharedState().App_File_Name = "folder.exe";
  Click(p, "Command8");
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->StatusText(), "Select a Custom App first.");

  // A program that never ends: the press returns once the interpreter has
  // started it.
  ChooseApp(p, "c:\\apps", "forever.exe");
  Click(p, "Command7");
  std::string pid;
  WaitFor([&] {
    pid = ReadFile(prefix.root() + "/forever.pid");
    return !pid.empty();
  });
  ASSERT_FALSE(pid.empty());
  kill(std::stoi(pid), SIGKILL);
  EXPECT_FALSE(ended);
}

TEST_F(Launch, ExitLeavesTheListings) {
  frmProcess* p = Inventory();
  Click(p, "Command2");
  Click(p, "Command6");
  // Leaves through the menu of the selection window and not through Command1, the button that
  // cleans up.
  windows->fileSel()->findChild<QAction*>("mnuExit")->trigger();
  EXPECT_TRUE(ended);
  EXPECT_TRUE(FileExists(prefix.c("tabulon0.dir")));
  EXPECT_TRUE(FileExists(prefix.c("tabulon1.dir")));
  // The batch file still holds the search that Command2 ran for excel.exe, where Quit would have
  // left only the cd line.
  EXPECT_NE(ReadFile(prefix.c("tabulon_.bat")).find("dir c:\\excel.exe /s"), std::string::npos);
}

}  // namespace
}  // namespace tabulon::testing
