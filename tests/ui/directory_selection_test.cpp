/*
 * Drives the Directory Selection window as a user would: opens entries of the folder list, presses
 * OK, then looks at the shared record, the message boxes, the windows and the reports on drive C.
 * A successful run leads to the process window; a failed one shows a box and brings the selection
 * window back. Tests call Settle before they check which windows are left, and fetch the window
 * pointers again from `windows` after a run. Several tests spoil a folder between listing or
 * choosing it and using it, so the order of their steps matters.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <fstream>
#include <functional>
#include <thread>

#include "support/open_watch.h"
#include "platform/directory.h"
#include "support/wait_for.h"
#include "ui/frm_about.h"
#include "ui/frm_file_io.h"
#include "ui/frm_file_sel.h"
#include "ui/frm_notice.h"
#include "ui/frm_process.h"
#include "ui/list_controls.h"
#include "ui/window_fixture.h"

namespace tabulon::testing {
namespace {

using DirectorySelection = UiTest;

TEST_F(DirectorySelection, WindowIsAsDefined) {
  frmFile_IO* io = windows->ShowFileIO();
  EXPECT_EQ(io->windowTitle(), "  Directory Selection:  Please Select a Directory to Inventory");
  EXPECT_EQ(io->pos(), QPoint(54, 57));
  EXPECT_EQ(Find<QPushButton>(io, "cmdOK")->text(), "OK");
  EXPECT_EQ(Find<QWidget>(io, "dirDirectory")->geometry(), QRect(24, 32, 265, 182));
  EXPECT_EQ(Find<QLabel>(io, "lblDirName")->text(), "c:\\");
  EXPECT_FALSE(io->windowIcon().isNull());
  EXPECT_EQ(windows->notice(), nullptr);  // nothing else is created at start
}

TEST_F(DirectorySelection, FirstStartAtDriveRootAsksForADirectory) {
  ASSERT_EQ(chdir(prefix.c().c_str()), 0);  // the list opens at "c:\" already
  frmFile_IO* io = windows->ShowFileIO();
  EXPECT_EQ(SharedState().Chosen_Path, "");
  Click(io, "cmdOK");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "You must first select a directory!");
  EXPECT_EQ(boxes.boxes[0].caption, "Tabulon");
  EXPECT_EQ(boxes.boxes[0].style, kStyleOk);
  EXPECT_TRUE(io->isVisible());
  // Still empty, which shows that OK stopped before it handed a directory to an inventory.
  EXPECT_EQ(SharedState().Inventory_Dir, "");
  // Opening any directory then lets OK go on.
  prefix.Dir("docs");
  Find<DirList>(io, "dirDirectory")->SetPath("c:\\");
  ASSERT_TRUE(OpenEntry(io, "docs"));
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\docs");
}

TEST_F(DirectorySelection, DriveRootAndSubdirectoryThroughOk) {
  prefix.File("docs/letter.txt", "dear");
  frmFile_IO* io = windows->ShowFileIO();
  // The list started at c:\work, so the load's move to c:\ is a change.
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\");
  Click(io, "cmdOK");
  Settle();
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\");
  // The root already ends in a backslash, so the pattern is c:\*.* without a doubled separator.
  EXPECT_EQ(runner.batches.back(), "dir c:\\*.* /s > c:\\tabulon0.dir\r\n");
  frmProcess* process = windows->process();
  ASSERT_NE(process, nullptr);
  EXPECT_TRUE(process->isVisible());
  EXPECT_FALSE(windows->notice()->isVisible());
  EXPECT_EQ(windows->fileIO(), nullptr);
  EXPECT_EQ(process->StatusText(), "Activate a Spreadsheet...");
  EXPECT_EQ(Find<QLineEdit>(process, "Text2")->text(), "DIR: c:\\");
  EXPECT_FALSE(ended);

  Click(process, "Command9");  // New
  Settle();
  // The first selection window went away with the first run, so the old pointer must not be used
  // again.
  io = windows->fileIO();
  ASSERT_NE(io, nullptr);
  ASSERT_TRUE(OpenEntry(io, "docs"));
  EXPECT_EQ(Find<QLabel>(io, "lblDirName")->text(), "c:\\docs");
  Click(io, "cmdOK");
  Settle();
  // The run's directory ends in a backslash: c:\docs is handed over as c:\docs\.
  EXPECT_EQ(SharedState().Inventory_Dir, "c:\\docs\\");
  EXPECT_NE(testing::ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")).find("letter.txt"), std::string::npos);
}

TEST_F(DirectorySelection, HighlightingChoosesNothing) {
  prefix.Dir("alpha");
  prefix.Dir("beta");
  frmFile_IO* io = windows->ShowFileIO();
  ASSERT_TRUE(OpenEntry(io, "alpha"));
  auto* list = Find<DirList>(io, "dirDirectory");
  // Only the current row moves; no entry is activated, so the label and the choice must stay at
  // c:\alpha.
  list->setCurrentRow(0);  // highlight c:\ without opening it
  EXPECT_EQ(Find<QLabel>(io, "lblDirName")->text(), "c:\\alpha");
  Click(io, "cmdOK");
  Settle();
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\alpha\\");
}

TEST_F(DirectorySelection, ANameThatIsNotUtf8StillOpensAndIsInventoried) {
  // The bytes FF and FE occur in no valid UTF-8 text, so a name that passed through a QString
  // would come back changed and match no folder.
  const std::string name = "bad\xff\xfe name";
  prefix.File(name + "/inside.txt", "x");
  frmFile_IO* io = windows->ShowFileIO();
  auto* list = Find<DirList>(io, "dirDirectory");
  QListWidgetItem* entry = nullptr;
  for (int i = 0; i < list->count(); ++i) {
    // The comparison uses the raw path bytes kept with the item, because the text made for display
    // cannot hold such a name faithfully.
    QByteArray path = list->item(i)->data(Qt::UserRole).toByteArray();
    if (path.endsWith(QByteArray::fromStdString(name))) entry = list->item(i);
  }
  ASSERT_NE(entry, nullptr);
  emit list->itemActivated(entry);
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\" + name);
  Click(io, "cmdOK");
  Settle();
  ASSERT_NE(windows->process(), nullptr);
  // The tabs on both sides make this match a whole column, not part of a longer name.
  EXPECT_NE(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")).find("\tinside.txt\t"), std::string::npos);
}

TEST_F(DirectorySelection, CancelEndsTheProgramEvenWithAHiddenNotice) {
  windows->ShowNotice();
  // The notice is hidden but still exists; such a window must not keep the program going after
  // Cancel.
  windows->HideNotice();
  frmFile_IO* io = windows->ShowFileIO();
  Click(io, "cmdCancel");
  Settle();
  EXPECT_TRUE(ended);
}

TEST_F(DirectorySelection, DriveThatCannotBeOpenedFallsBack) {
  // The link dangles, so the drive has an entry and is offered in the list, but its root cannot be
  // opened.
  ASSERT_EQ(symlink("/nonexistent-medium", (prefix.prefix() + "/dosdevices/q:").c_str()), 0);
  frmFile_IO* io = windows->ShowFileIO();
  auto* drives = Find<DriveList>(io, "drvDrive");
  int q = drives->findData(QVariant(QChar('q')));
  ASSERT_GE(q, 0);
  EXPECT_EQ(drives->itemText(q), "q: [/nonexistent-medium]");
  drives->setCurrentIndex(q);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends it itself.
  emit drives->activated(q);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Drive error!");
  EXPECT_EQ(boxes.boxes[0].caption, "Error");
  EXPECT_EQ(boxes.boxes[0].style, kStyleExclamation);
  EXPECT_EQ(drives->drive(), 'c');
  // The row shown must fall back together with the drive, or the box would still name q: while the
  // list shows c:\.
  EXPECT_EQ(drives->currentIndex(), drives->findData(QVariant(QChar('c'))));
  EXPECT_EQ(Find<DirList>(io, "dirDirectory")->path(), "c:\\");
}

TEST_F(DirectorySelection, ClosingEveryWindowDuringTheWaitDoesNotEndTheRun) {
  // The runner calls this while the interpreter works, so the notice is closed in the middle of
  // the run.
  runner.set_idle([this] {
    if (windows->notice()) windows->notice()->close();  // the user closes Please Stand By
    windows->PaintWhileWaiting();
  });
  frmFile_IO* io = windows->ShowFileIO();
  Click(io, "cmdOK");
  // Checked here and once more after Settle, so that neither an immediate end nor a queued one is
  // missed.
  EXPECT_FALSE(ended);
  ASSERT_NE(windows->process(), nullptr);
  EXPECT_TRUE(windows->process()->isVisible());
  Settle();
  EXPECT_FALSE(ended);
}

TEST_F(DirectorySelection, FailedInventoryTellsWhyAndComesBack) {
  // A folder holds the name under which the report is written, so opening it as a file fails with
  // EISDIR, for root as well. The box must pass that reason on.
  prefix.Dir("Tabulon App/FILE_DAT.txt.partial");  // the report cannot be created
  frmFile_IO* io = windows->ShowFileIO();
  Click(io, "cmdOK");
  Settle();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].style, kStyleExclamation);
  EXPECT_NE(boxes.boxes[0].text.find("FILE_DAT.txt"), std::string::npos) << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[0].text.find("Is a directory"), std::string::npos);
  EXPECT_EQ(windows->process(), nullptr);
  ASSERT_NE(windows->fileIO(), nullptr);
  EXPECT_TRUE(windows->fileIO()->isVisible());
  EXPECT_FALSE(windows->notice()->isVisible());
  EXPECT_FALSE(ended);
}

TEST_F(DirectorySelection, AfterAFailedRunTheListIsBackAtTheChosenFolder) {
  struct Case {
    const char* spoil;  // what is taken away after the choice, under drive C
    const char* back_at;
  };
  // The list must return to the nearest folder that still exists: with deep/er removed,
  // c:\deep\er\My Folder falls back past c:\deep\er to c:\deep. With nothing removed it stays at
  // the choice itself.
  const Case cases[] = {
      {"", "c:\\deep\\er\\My Folder"},  // the report cannot be written
      {"deep/er/My Folder", "c:\\deep\\er"},
      {"deep/er", "c:\\deep"},
  };
  prefix.Dir("Tabulon App/FILE_DAT.txt.partial");  // the report cannot be created
  for (const Case& c : cases) {
    SCOPED_TRACE(c.back_at);
    // Puts back whatever the case before took away, since all cases share one prefix.
    prefix.Dir("deep/er/My Folder");
    boxes.boxes.clear();
    frmFile_IO* io = windows->ShowFileIO();
    ASSERT_TRUE(Find<DirList>(io, "dirDirectory")->SetPath("c:\\deep\\er\\My Folder").ok());
    // An empty `spoil` must be skipped, because prefix.c("") is the root of drive C and all of it
    // would be deleted.
    if (*c.spoil) QDir(QString::fromStdString(prefix.c(c.spoil))).removeRecursively();
    Click(io, "cmdOK");
    Settle();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // rfind from position 0 can match only at the start, so 0 means that the text begins with this
    // sentence.
    EXPECT_EQ(boxes.boxes[0].text.rfind("The inventory could not be completed:", 0), 0u);
    ASSERT_NE(windows->fileIO(), nullptr);
    EXPECT_EQ(Find<DirList>(windows->fileIO(), "dirDirectory")->path(), c.back_at);
    EXPECT_EQ(Find<QLabel>(windows->fileIO(), "lblDirName")->toolTip().toStdString(), c.back_at);
    EXPECT_EQ(SharedState().Chosen_Path, c.back_at);
    windows->fileIO()->close();
    Settle();
  }
}

TEST_F(DirectorySelection, FoldersThatCouldNotBeReadAreNamedByTheirLongPaths) {
  prefix.File("partial2/readable/a.txt");
  const std::vector<std::string> locked = {"My Secret Documents 1996", "Ünïcödé privat"};
  for (const std::string& name : locked) prefix.Dir("partial2/" + name);
  // The interpreter names them by the short paths of its listing.
  Result<std::vector<DirectoryEntry>> entries = ReadDirectory(prefix.c("partial2"));
  ASSERT_TRUE(entries.ok());
  // Collects shell commands that print one denial for each locked folder on standard error, with
  // the short name that ReadDirectory gives it.
  std::string denied;
  for (const std::string& name : locked)
    for (const DirectoryEntry& e : entries.value())
      if (e.name == name)
        denied += "printf '%s\\n' 'Access denied - C:\\PARTIAL2\\" + e.short_name + "' >&2; ";
  // This wrapper runs the built interpreter first, so the listing is a real one. For the batch
  // that writes tabulon0.dir it then adds the denials and exits with 2. Taking away permissions
  // would not do for root, who can read the folders anyway.
  const std::string interpreter = prefix.root() + "/denying-interpreter";
  std::ofstream(interpreter)
      << "#!/bin/sh\n'" << TABULON_TEST_BIN_DIR << "/tabulon-interpreter' \"$@\" || exit $?\n"
      << "if grep -q tabulon0.dir \"$TABULON_PREFIX/drive_c/tabulon_.bat\"; then " << denied
      << "exit 2; fi\n";
  chmod(interpreter.c_str(), 0755);
  unlink(prefix.c("command.com").c_str());
  ASSERT_EQ(symlink(interpreter.c_str(), prefix.c("command.com").c_str()), 0);

  InventoryOf("c:\\partial2");
  ASSERT_NE(windows->process(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].style, kStyleExclamation);
  // The denials carried upper-case short paths; the box must show the long ones, each after a
  // carriage return, in the order they were reported.
  EXPECT_EQ(boxes.boxes[0].text,
            "The inventory is complete except for 2 folders that could not be read:"
            "\rc:\\partial2\\My Secret Documents 1996\rc:\\partial2\\Ünïcödé privat");
}

TEST_F(DirectorySelection, ExitEndsAtOnceAndAboutIsOnlyOnce) {
  frmFile_IO* io = windows->ShowFileIO();
  io->findChild<QAction*>("mnuAbout")->trigger();
  frmAbout* about = windows->about();
  ASSERT_NE(about, nullptr);
  windows->ShowAbout();
  // The second request must bring back the same window, not make another.
  EXPECT_EQ(windows->about(), about);
  EXPECT_EQ(about->findChildren<QPushButton*>().size(), 1);
  io->close();
  Settle();
  EXPECT_FALSE(ended);  // the About window still shows
  EXPECT_TRUE(about->isVisible());
  windows->ShowFileIO()->findChild<QAction*>("mnuExit")->trigger();
  // Checked without Settle and with the About window open: Exit ends the program at once, while
  // closing the selection window did not.
  EXPECT_TRUE(ended);
}

TEST_F(DirectorySelection, AFolderNameWithALineFeedNeverBecomesACommand) {
  // Its batch line once split at the line feed, and "c:\x\p\*.* /s ..." started
  // the program named "*.*".
  prefix.File("x/a\nc:/x/p/page.txt");
  prefix.File("x/p/*.*", "#!/bin/sh\ntouch \"" + prefix.root() + "/ran\"\n");
  chmod(prefix.c("x/p/*.*").c_str(), 0755);
  // The watch begins only after the file is written and made executable, since writing it opens it
  // too and would count as a start.
  OpenWatch started(prefix.c("x/p/*.*"));
  frmFile_IO* io = windows->ShowFileIO();
  ASSERT_TRUE(Find<DirList>(io, "dirDirectory")->SetPath("c:\\x").ok());
  ASSERT_TRUE(OpenEntry(io, "a\nc:"));
  // The folder is called "a", line feed, "c:", and holds x\p, so the part of the path after the
  // line feed reads like a path of its own.
  ASSERT_TRUE(Find<DirList>(io, "dirDirectory")->SetPath("c:\\x\\a\nc:\\x\\p").ok());
  EXPECT_EQ(SharedState().Chosen_Path, "c:\\x\\a\nc:\\x\\p");
  Click(io, "cmdOK");
  Settle();
  ASSERT_NE(windows->process(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
  // The line feed and the colon each become an underscore in the short name, so "a", line feed,
  // "c:" gives a_c_~1 and the batch stays one line.
  EXPECT_EQ(runner.batches.back(), "dir c:\\x\\a_c_~1\\x\\p\\*.* /s > c:\\tabulon0.dir\r\n");
  EXPECT_FALSE(started.Opened());
  EXPECT_FALSE(FileExists(prefix.root() + "/ran"));
}

TEST_F(DirectorySelection, AFolderWhoseNameHoldsABackslashGoesByItsShortName) {
  // "back\slash" would read back as the folder "slash" inside "back".
  prefix.File("odd/back\\slash/right.txt");
  // The decoy: a run that took the backslash for a separator would list this file instead of
  // right.txt.
  prefix.File("odd/back/slash/wrong.txt");
  frmFile_IO* io = windows->ShowFileIO();
  auto* list = Find<DirList>(io, "dirDirectory");
  ASSERT_TRUE(list->SetPath("c:\\odd").ok());
  ASSERT_TRUE(OpenEntry(io, "back\\slash"));
  // The backslash becomes an underscore and the name is cut to six characters before the number:
  // BACK_SLASH gives BACK_S~1.
  EXPECT_EQ(list->path(), "c:\\odd\\BACK_S~1");
  Click(io, "cmdOK");
  Settle();
  ASSERT_NE(windows->process(), nullptr) << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
  const std::string text = ReadFile(prefix.c("Tabulon App/FILE_DAT.txt"));
  EXPECT_NE(text.find("\tright.txt\t"), std::string::npos) << text;
  EXPECT_EQ(text.find("wrong.txt"), std::string::npos) << text;
}

TEST_F(DirectorySelection, AFolderThatCannotBeOpenedSaysWhyAndTheListStays) {
  struct Case {
    const char* name;
    std::function<void(const std::string& host)> spoil;  // after the folder was listed
    const char* reason;
  };
  std::vector<Case> cases = {
      {"gone", [](const std::string& host) { rmdir(host.c_str()); }, "it no longer exists."},
      {"now a file",
       [](const std::string& host) {
         rmdir(host.c_str());
         std::ofstream(host) << "x";
       },
       "it is not a folder."},
  };
  if (geteuid() != 0)  // root reads every folder
    cases.push_back({"locked", [](const std::string& host) { chmod(host.c_str(), 0); },
                     "Permission denied."});
  for (bool custom_app : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(custom_app ? "Custom App Selection " : "Directory Selection ") + c.name);
      prefix.Dir(std::string("odd/") + c.name);
      QWidget* window = custom_app ? static_cast<QWidget*>(windows->ShowFileSel())
                                   : static_cast<QWidget*>(windows->ShowFileIO());
      auto* list = Find<DirList>(window, "dirDirectory");
      ASSERT_TRUE(list->SetPath("c:\\odd").ok());
      // Taken after the list has moved to c:\odd, so that the later comparison shows only what the
      // failed opening did.
      const std::string chosen = SharedState().Chosen_Path;
      c.spoil(prefix.c(std::string("odd/") + c.name));
      boxes.boxes.clear();
      // The entry is still in the list although its folder was spoiled, so it is found and
      // activated; the failure shows in the box alone.
      ASSERT_TRUE(OpenEntry(window, c.name));
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text,
                std::string("The folder c:\\odd\\") + c.name + " cannot be opened:\r" + c.reason);
      EXPECT_EQ(boxes.boxes[0].caption, "Tabulon");
      EXPECT_EQ(boxes.boxes[0].style, kStyleExclamation);
      EXPECT_EQ(list->path(), "c:\\odd");
      EXPECT_EQ(Find<QLabel>(window, "lblDirName")->text(), "c:\\odd");
      EXPECT_EQ(SharedState().Chosen_Path, chosen);
      // The locked folder gets its rights back so that the tree can be removed. In the "gone" case
      // there is nothing to change and the result is ignored.
      chmod(prefix.c(std::string("odd/") + c.name).c_str(), 0755);
      // Each case starts without odd; otherwise the file left by "now a file" would stand where
      // the next round needs a folder.
      QDir(QString::fromStdString(prefix.c("odd"))).removeRecursively();
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
