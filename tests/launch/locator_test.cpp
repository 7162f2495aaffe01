#include "launch/locator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "launch/launcher.h"
#include "platform/prefix.h"
#include "state/shared_state.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::RecordingRunner;
using testing::TempPrefix;

// A prefix whose drive C holds no viewer.
struct BarePrefix : TempPrefix {
  BarePrefix() {
    for (const char* name : kViewerNames) unlink(c(std::string("viewers/") + name).c_str());
  }
};

TEST(Locator, FoundAndNotFoundForEveryCheck) {
  struct Case {
    Status (*check)(ExecContext&);
    const char* file;       // placed on drive C ("" for none)
    int found;
    const char* launch;     // Launch_Path when found
  };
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
    BarePrefix p;
    if (*c.file) p.File(c.file, "x");
    RecordingRunner runner(p.drives(), true);
    ExecContext exec{p.drives(), runner};
    SharedState().Reset();
    ASSERT_TRUE(c.check(exec).ok());
    EXPECT_EQ(SharedState().App_Found, c.found) << c.file;
    if (c.found) {
      EXPECT_EQ(SharedState().Launch_Path, c.launch) << c.file;
    } else {
      EXPECT_EQ(SharedState().Row_Name, "") << c.file;
    }
    EXPECT_EQ(runner.batches[0], "dir c:\\" + SharedState().Search_Name + ".exe /s > c:\\tabulon1.dir\r\n");
  }
}

TEST(Locator, MatchesInDirectoriesWithDotsOrAccentsResolve) {
  for (const std::string dir : {"Apps/my.office suite", "Programme/\xc3\x89" "diteur 2000"}) {
    BarePrefix p;
    p.File(dir + "/excel.exe", "x");
    RecordingRunner runner(p.drives(), true);
    ExecContext exec{p.drives(), runner};
    SharedState().Reset();
    ASSERT_TRUE(Excel_Check(exec).ok());
    ASSERT_EQ(SharedState().App_Found, 1) << dir;
    Result<std::string> host = p.drives().ToHost(SharedState().Launch_Path);
    ASSERT_TRUE(host.ok()) << SharedState().Launch_Path;
    EXPECT_EQ(host.value(), p.c(dir + "/excel.exe")) << SharedState().Launch_Path;
  }
}

TEST(Locator, LastMatchInTheListingWins) {
  BarePrefix p;
  p.File("apps/office97/excel.exe", "old");
  p.File("apps/Office 2000/Excel.exe", "new");
  RecordingRunner runner(p.drives(), true);
  ExecContext exec{p.drives(), runner};
  SharedState().Reset();
  ASSERT_TRUE(Excel_Check(exec).ok());
  EXPECT_EQ(SharedState().App_Found, 1);
  // "office97" sorts after "Office 2000" without regard to case.
  EXPECT_EQ(SharedState().Launch_Path, "C:\\apps\\office97\\excel.exe");
}

TEST(Locator, TheButtonsStartTheFoundViewerOnTheirReport) {
  TempPrefix p;  // with the recording viewers on c:\viewers
  RecordingRunner runner(p.drives(), true);
  ExecContext exec{p.drives(), runner};
  SharedState().Reset();
  SharedState().Short_Program_Dir = "c:\\tabulo~1\\";
  ASSERT_TRUE(kLotusButton.check(exec).ok());
  ASSERT_EQ(SharedState().App_Found, 1);
  EXPECT_EQ(LaunchCommandLine(kLotusButton.report),
            "c:\\command.com /c C:\\viewers\\1-2-3.exe c:\\tabulo~1\\FILE_DAT.txt");
}

}  // namespace
}  // namespace tabulon
