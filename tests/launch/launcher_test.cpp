// A viewer button's start, through the real interpreter and our real viewer
// with recording programs in place of the real ones: what is opened, and
// what the status box says when nothing can be.
#include "launch/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "exec/exec_context.h"
#include "launch/locator.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"
#include "support/real_viewer.h"

namespace tabulon {
namespace {

using testing::FileExists;
using testing::ReadLines;
using testing::RealViewerOnDriveC;

struct ViewerFixture : testing::CoreFixture {
  ViewerFixture() {
    prefix.Dir("Tabulon App");
    prefix.File("data/report.txt", "x");
    EXPECT_TRUE(Inventory("c:\\data\\").status.ok());
  }
  std::string Report(const char* name) const { return prefix.c("Tabulon App/") + name; }
  // Looks for the button's viewer on drive C and starts it, as the button does.
  std::string Press(const ViewerButton& button) {
    EXPECT_TRUE(button.check(exec).ok());
    EXPECT_EQ(SharedState().App_Found, 1);
    return LaunchViewer(exec, button);
  }
};

TEST(Launcher, WhatOpensAndWhatTheStatusBoxSays) {
  const std::string calc = "No spreadsheet program";
  const std::string install_calc = "install LibreOffice Calc or Gnumeric.";
  struct Case {
    const ViewerButton* button;
    std::vector<std::string> programs;  // recording programs on the PATH
    std::vector<std::string> broken;    // programs on the PATH that cannot start
    std::string opened;                 // what the first recording program was given
    std::vector<std::string> said;      // parts of the status text; none: left as it was
  };
  const Case cases[] = {
      {&kExcelButton, {"localc", "gnumeric", "xdg-open"}, {}, "localc FILE_DAT.xlsx", {}},
      {&kLotusButton, {"gnumeric", "xdg-open"}, {}, "gnumeric FILE_DAT.xlsx", {}},
      {&kExcelButton, {"xdg-open"}, {}, "xdg-open FILE_DAT.xlsx", {}},
      {&kExcelButton, {}, {}, "", {calc + " to open FILE_DAT.txt: " + install_calc}},
      {&kExcelButton,
       {},
       {"localc"},
       "",
       {calc + " could open FILE_DAT.xlsx (localc: No such file or directory): " + install_calc}},
      {&kExcelButton, {"gnumeric"}, {"localc"}, "gnumeric FILE_DAT.xlsx", {}},
      {&kNetscapeButton, {"xdg-open"}, {}, "xdg-open FILE_DAT.html", {}},
      {&kIeButton, {"firefox"}, {}, "firefox FILE_DAT.html", {}},
      {&kIeButton,
       {},
       {},
       "",
       {"No web browser to open FILE_DAT.html: install a web browser (Firefox or Chromium)."}},
  };
  for (const Case& c : cases) {
    ViewerFixture f;
    RealViewerOnDriveC viewer(f.prefix);
    for (const std::string& p : c.programs) viewer.AddRecordingProgram(p);
    for (const std::string& p : c.broken) viewer.AddBrokenProgram(p);
    const std::string said = f.Press(*c.button);
    const std::string what = c.button->not_found;
    if (c.said.empty()) {
      EXPECT_EQ(said, "") << what;
    }
    for (const std::string& part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
    if (c.opened.empty()) {
      EXPECT_TRUE(viewer.Calls(0).empty()) << what;
    } else {
      const std::vector<std::string> calls = viewer.Calls(1);
      ASSERT_EQ(calls.size(), 1u) << what;
      const std::string program = c.opened.substr(0, c.opened.find(' '));
      EXPECT_EQ(calls[0], program + " " + f.Report(c.opened.substr(program.size() + 1).c_str()))
          << what;
    }
    // A workbook is made only for a spreadsheet program that was found.
    EXPECT_EQ(FileExists(f.Report("FILE_DAT.xlsx")),
              c.opened.find(".xlsx") != std::string::npos || !c.broken.empty())
        << what;
  }
}

TEST(Launcher, TheWorkbookIsMadeAnewOnlyAfterANewInventory) {
  ViewerFixture f;
  RealViewerOnDriveC viewer(f.prefix);
  viewer.AddRecordingProgram("localc");
  ASSERT_EQ(f.Press(kExcelButton), "");
  const std::string book = f.Report("FILE_DAT.xlsx");
  struct stat first;
  ASSERT_EQ(stat(book.c_str(), &first), 0);
  ASSERT_EQ(f.Press(kExcelButton), "");
  struct stat second;
  ASSERT_EQ(stat(book.c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino);  // the same file: not made again

  f.prefix.File("data/more.txt", "y");
  ASSERT_TRUE(f.Inventory("c:\\data\\").status.ok());
  ASSERT_EQ(f.Press(kExcelButton), "");
  struct stat third;
  ASSERT_EQ(stat(book.c_str(), &third), 0);
  EXPECT_NE(first.st_ino, third.st_ino);
  EXPECT_EQ(viewer.Calls(3).size(), 3u);
}

TEST(Launcher, FailuresOfTheViewerItselfAreNamed) {
  struct Case {
    std::function<void(ViewerFixture&)> spoil;
    std::string said;  // part of the status text
  };
  const Case cases[] = {
      // The text report is gone: no workbook, and why.
      {[](ViewerFixture& f) { unlink(f.Report("FILE_DAT.txt").c_str()); },
       "The workbook could not be made: "},
      // The viewer on drive C cannot be run.
      {[](ViewerFixture& f) {
         const std::string link = f.prefix.c("viewers/excel.exe");
         unlink(link.c_str());
         f.prefix.File("viewers/excel.exe", "not a program");
       },
       "Bad command or file name - C:\\viewers\\excel.exe: Permission denied"},
  };
  for (const Case& c : cases) {
    ViewerFixture f;
    RealViewerOnDriveC viewer(f.prefix);
    viewer.AddRecordingProgram("localc");
    c.spoil(f);
    const std::string said = f.Press(kExcelButton);
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_TRUE(viewer.Calls(0).empty());
  }
}

TEST(Launcher, ALargeHtmlReportPointsToTheSpreadsheet) {
  EXPECT_EQ(LargeHtmlReportNote(0), "");
  EXPECT_EQ(LargeHtmlReportNote(5'000'000), "");
  const std::string note = LargeHtmlReportNote(257'000'000);
  EXPECT_EQ(note.rfind("FILE_DAT.html is 257 MB", 0), 0u) << note;
  EXPECT_NE(note.find("Excel"), std::string::npos) << note;

  ViewerFixture f;
  RealViewerOnDriveC viewer(f.prefix);
  viewer.AddRecordingProgram("xdg-open");
  ASSERT_EQ(truncate(f.Report("FILE_DAT.html").c_str(), 257'000'000), 0);  // sparse
  EXPECT_EQ(f.Press(kNetscapeButton), note);
  EXPECT_EQ(viewer.Calls(1).size(), 1u);
}

}  // namespace
}  // namespace tabulon
