/*
 * Runs the viewer checks against small drive C trees and reads what they leave in the shared
 * state: App_Found, Launch_Path, Row_Name and Search_Name. A check searches the drive by a dir
 * batch when it is called, so each test places its files first. The last test goes one step
 * further and builds a command line from the Launch_Path just found, so the check has to run
 * before LaunchCommandLine.
 */
#include "launch/locator.h"

#include <gtest/gtest.h>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "launch/launcher.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"

namespace tabulon {
namespace {

using testing::CoreFixture;

// A prefix whose drive C holds no viewer.
struct BareFixture : CoreFixture {
  // CoreFixture comes with viewers on c:\viewers, and a search of the whole drive would find them
  // and spoil the "not found" cases.
  BareFixture() { prefix.RemoveViewers(); }
};

TEST(Locator, FoundAndNotFoundForEveryCheck) {
  struct Case {
    Status (*check)(ExecContext&);
    const char* file;       // placed on drive C ("" for none)
    int found;
    const char* launch;     // Launch_Path when found
  };
  // Launch_Path is expected in lower case short names after the drive letter. 123.exe and
  // iexplore.exe.bak are near misses: a file is there, but it is not the one sought.
  const Case cases[] = {
      {Excel_Check, "Program Files/Microsoft Office/Office/EXCEL.EXE", 1,
       "C:\\progra~1\\micros~1\\office\\excel.exe"},
      {Excel_Check, "", 0, ""},
      {Lotus_123_Check, "lotus/123/1-2-3.exe", 1, "C:\\lotus\\123\\1-2-3.exe"},
      {Lotus_123_Check, "lotus/123/123.exe", 0, ""},
      {Netscape_Check, "Netscape.exe", 1, "C:\\netscape.exe"},
      {MS_IE_Check, "Internet Explorer/IEXPLORE.EXE", 1, "C:\\intern~1\\iexplore.exe"},
      {MS_IE_Check, "Internet Explorer/iexplore.exe.bak", 0, ""},
  };
  for (const Case& c : cases) {
    BareFixture f;
    if (*c.file) f.prefix.File(c.file, "x");
    ASSERT_TRUE(c.check(f.exec).ok());
    EXPECT_EQ(SharedState().App_Found, c.found) << c.file;
    if (c.found) {
      EXPECT_EQ(SharedState().Launch_Path, c.launch) << c.file;
    } else {
      EXPECT_EQ(SharedState().Row_Name, "") << c.file;
    }
    EXPECT_EQ(f.runner.batches[0],
              "dir c:\\" + SharedState().Search_Name + ".exe /s > c:\\tabulon1.dir\r\n");
  }
}

TEST(Locator, MatchesInDirectoriesWithDotsOrAccentsResolve) {
  // The second literal is split because the "d" after \x89 would otherwise be read as one more hex
  // digit.
  for (const std::string dir : {"Apps/my.office suite", "Programme/\xc3\x89" "diteur 2000"}) {
    BareFixture f;
    f.prefix.File(dir + "/excel.exe", "x");
    ASSERT_TRUE(Excel_Check(f.exec).ok());
    ASSERT_EQ(SharedState().App_Found, 1) << dir;
    // Mapping the path back to the host proves that it names the placed file, whatever short
    // spelling was chosen.
    Result<std::string> host = f.prefix.drives().ToHost(SharedState().Launch_Path);
    ASSERT_TRUE(host.ok()) << SharedState().Launch_Path;
    EXPECT_EQ(host.value(), f.prefix.c(dir + "/excel.exe")) << SharedState().Launch_Path;
  }
}

TEST(Locator, LastMatchInTheListingWins) {
  BareFixture f;
  f.prefix.File("apps/office97/excel.exe", "old");
  f.prefix.File("apps/Office 2000/Excel.exe", "new");
  ASSERT_TRUE(Excel_Check(f.exec).ok());
  // A blank sorts before "9", so the file in "Office 2000" is listed first and then replaced by
  // the later match.
  EXPECT_EQ(SharedState().App_Found, 1);
  // "office97" sorts after "Office 2000" without regard to case.
  EXPECT_EQ(SharedState().Launch_Path, "C:\\apps\\office97\\excel.exe");
}

TEST(Locator, TheButtonsStartTheFoundViewerOnTheirReport) {
  CoreFixture f;  // with the recording viewers on c:\viewers
  // The value carries its own final backslash; the command line expected below has it just once
  // before FILE_DAT.txt.
  SharedState().Short_Program_Dir = "c:\\tabulo~1\\";
  ASSERT_TRUE(kLotusButton.check(f.exec).ok());
  ASSERT_EQ(SharedState().App_Found, 1);
  EXPECT_EQ(LaunchCommandLine(kLotusButton.report),
            "c:\\command.com /c C:\\viewers\\1-2-3.exe c:\\tabulo~1\\FILE_DAT.txt");
}

}  // namespace
}  // namespace tabulon
