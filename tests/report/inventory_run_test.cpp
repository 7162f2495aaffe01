#include "report/inventory_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "report/html_report.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"

namespace tabulon {
namespace {

using testing::FileExists;
using testing::InventoryOutcome;
using testing::ReadFile;
using testing::ReadLines;
using testing::TempPrefix;
using InventoryRun = testing::CoreTest;

// The tree of the golden reports, with c:\Tabulon App for them.
void SmallTree(const TempPrefix& p) {
  p.Dir("Tabulon App");
  p.File("Inventory Data/Annual Report.txt", std::string(1234567, 'x'));
  p.File("Inventory Data/index.htm", "<p>");
  p.File("Inventory Data/Web Pages/page.htm", "<p>");
  p.File("Inventory Data/Web Pages/upper.HTM", "");
  p.Dir("Inventory Data/Web Pages");
  p.Dir("Inventory Data");
}

TEST_F(InventoryRun, SmallTreeMatchesTheGoldenReports) {
  SmallTree(prefix);
  InventoryOutcome run = Inventory("c:\\Inventory Data\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_EQ(run.batches.back(), "dir c:\\invent~1\\*.* /s > c:\\tabulon0.dir\r\n");
  EXPECT_EQ(SharedState().Inventory_Dir, "c:\\invent~1\\");
  EXPECT_EQ(SharedState().Program_Dir, "c:\\tabulon app\\");
  EXPECT_EQ(SharedState().Short_Program_Dir, "c:\\tabulo~1\\");
  EXPECT_EQ(run.view.events, (std::vector<std::string>{"boxes: DIR: c:\\Inventory Data\\",
                                                       "hide notice",
                                                       "status: Activate a Spreadsheet..."}));
  const std::string text =
      "File Name\text\tFile Size\tDate\tTime\tLong File Name\tDirectory\tIndex\r\n"
      "ANNUAL~1\tTXT\t1234567\t11/30/96\t10:30a\tAnnual Report.txt\tC:\\INVENT~1\tNotes: On # 1\r\n"
      "INDEX\tHTM\t3\t11/30/96\t10:30a\tindex.htm\tC:\\INVENT~1\tNotes: On # 2\r\n"
      "WEBPAG~1\t   \t<DIR>      \t11/30/96\t10:30a\tWeb Pages\tC:\\INVENT~1\tNotes: On # 3\r\n"
      "PAGE\tHTM\t3\t11/30/96\t10:30a\tpage.htm\tC:\\INVENT~1\\WEBPAG~1\tNotes: On # 4\r\n"
      "UPPER\tHTM\t0\t11/30/96\t10:30a\tupper.HTM\tC:\\INVENT~1\\WEBPAG~1\tNotes: On # 5\r\n";
  EXPECT_EQ(run.text, text);
  const std::string head =
      "<HTML>\r\n<Head>\r\n"
      "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
      "<Title> Contents of c:\\invent~1\\\r\n</Title>\r\n"
      "<base href=\"file://" +
      prefix.c("Inventory%20Data/") +
      "\">\r\n</Head>\r\n<Body bgcolor=\"#FFFF77\">\r\n"
      "<Table Border=8 width=100%>\r\n"
      "<TH COLSPAN=8> Tabulon Maker&#153 - DIR: This Tabulon displays the contents of "
      "Directory:<br>c:\\Inventory Data\\*.* (plus all Subdirectories).<br>  " +
      std::string(kHtmlCopyright) +
      "</TH>\r\n<TR>\r\n"
      "<TD WIDTH=80><strong>File Name</strong></TD>\r\n"
      "<TD WIDTH=35><strong>ext</strong></TD>\r\n"
      "<TD WIDTH=100><strong>File Size</strong></TD>\r\n"
      "<TD WIDTH=60><strong>Date</strong></TD>\r\n"
      "<TD WIDTH=50><strong>Time</strong></TD>\r\n"
      "<TD WIDTH=200><strong>Long File Name</strong></TD>\r\n"
      "<TD WIDTH=230><strong>Directory</strong></TD>\r\n"
      "<TD WIDTH=40><strong>Index</strong></TD>\r\n</TR>\r\n";
  auto row = [](const std::string& name, const std::string& ext, const std::string& size,
                const std::string& long_cell, const std::string& dir, const std::string& index) {
    return "<TR>\r\n<TD>" + name + "</TD>\r\n<TD>" + ext + "</TD>\r\n<TD ALIGN=RIGHT>" + size +
           "</TD>\r\n<TD ALIGN=RIGHT>11/30/96</TD>\r\n<TD ALIGN=RIGHT>10:30a</TD>\r\n" + long_cell +
           "\r\n<TD>" + dir + "</TD>\r\n<TD ALIGN=RIGHT>" + index + "</TD>\r\n</TR>\r\n";
  };
  const std::string html =
      head +
      row("ANNUAL~1", "TXT", "1,234,567", "<TD>Annual Report.txt</TD>", "C:\\INVENT~1", " 1") +
      row("INDEX", "HTM", "3", "<TD><a href=\"index.htm\">index.htm</a></TD>", "C:\\INVENT~1", " 2") +
      row("WEBPAG~1", "   ", "<strong>DIRECTORY</strong>", "<TD>Web Pages</TD>", "C:\\INVENT~1",
          " 3") +
      row("PAGE", "HTM", "3",
          "<TD><a href=\"file://" + prefix.c("Inventory%20Data/Web%20Pages/page.htm") +
              "\">page.htm</a></TD>",
          "C:\\INVENT~1\\WEBPAG~1", " 4") +
      row("UPPER", "HTM", "0",
          "<TD><a href=\"file://" + prefix.c("Inventory%20Data/Web%20Pages/upper.HTM") +
              "\">upper.HTM</a></TD>",
          "C:\\INVENT~1\\WEBPAG~1", " 5") +
      "</Table>\r\n</Body>\r\n</HTML>\r\n";
  EXPECT_EQ(run.html, html);
}

TEST_F(InventoryRun, EmptyDirectoryGivesHeadsAndFooterOnly) {
  prefix.Dir("Tabulon App");
  prefix.Dir("empty");
  InventoryOutcome run = Inventory("c:\\empty\\", {.app_file = "notepad.exe"});
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_EQ(run.text, "File Name\text\tFile Size\tDate\tTime\tLong File Name\tDirectory\tIndex\r\n");
  std::vector<std::string> lines = ReadLines(prefix.c("Tabulon App/FILE_DAT.html"));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[19], "</TR>");
  EXPECT_EQ(lines[20], "</Table>");
  EXPECT_EQ(run.view.events.front(), "boxes: DIR: c:\\empty\\notepad.exe");
  EXPECT_EQ(run.view.events.back(), "status: Activate a Spreadsheet...");
}

TEST_F(InventoryRun, FailuresNameTheFileAndKeepEarlierReports) {
  SmallTree(prefix);
  ASSERT_TRUE(Inventory("c:\\Inventory Data\\").status.ok());
  const std::string good = ReadFile(prefix.c("Tabulon App/FILE_DAT.html"));

  // The report cannot be created: a directory stands in its place.
  prefix.Dir("Tabulon App/FILE_DAT.txt.partial");
  InventoryOutcome run = Inventory("c:\\Inventory Data\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("FILE_DAT.txt"), std::string::npos) << run.status.message();
  EXPECT_NE(run.status.message().find("Is a directory"), std::string::npos) << run.status.message();
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.html")), good);
  EXPECT_EQ(run.view.events.back(), "boxes: DIR: c:\\Inventory Data\\");
  rmdir(prefix.c("Tabulon App/FILE_DAT.txt.partial").c_str());

  // No interpreter: no listing, and no stale listing passes for a new one.
  ASSERT_EQ(unlink(prefix.c("command.com").c_str()), 0);
  run = Inventory("c:\\Inventory Data\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("c:\\command.com could not be started"), std::string::npos)
      << run.status.message();
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.html")), good);
}

TEST_F(InventoryRun, ProgressEndsAtTheNumberOfEntries) {
  prefix.Dir("Tabulon App");
  for (int d = 0; d < 20; ++d)
    for (int f = 0; f < 100; ++f)
      prefix.File("big/d" + std::to_string(d) + "/f" + std::to_string(f));
  InventoryOutcome run = Inventory("c:\\big\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  ASSERT_FALSE(run.view.progress.empty());
  EXPECT_EQ(run.view.progress.back(), 20 * 100 + 20);
  EXPECT_TRUE(std::is_sorted(run.view.progress.begin(), run.view.progress.end()));
}

// The reports are made while the listing is written, and the report
// directory may be inside the listed tree: their temporary files never show.
TEST_F(InventoryRun, TheReportsNeverListTheirOwnTemporaryFiles) {
  SmallTree(prefix);
  for (int run = 1; run <= 2; ++run) {
    InventoryOutcome listed = Inventory("c:\\");
    ASSERT_TRUE(listed.status.ok()) << listed.status.message();
    EXPECT_EQ(listed.text.find(".partial"), std::string::npos) << "run " << run;
    EXPECT_EQ(listed.html.find(".partial"), std::string::npos) << "run " << run;
    EXPECT_NE(listed.text.find("\tAnnual Report.txt\t"), std::string::npos);
    // The second run lists the reports the first one left, as they were.
    EXPECT_EQ(listed.text.find("\tFILE_DAT.txt\t") != std::string::npos, run == 2);
  }
  EXPECT_FALSE(FileExists(prefix.c("Tabulon App/FILE_DAT.txt.partial")));
}

// An interpreter that writes the listing in two parts, as a slow walk does,
// and waits between them until the test opens the gate (a FIFO it reads):
// the real interpreter lists into c:\full.dir, then the listing gets the
// first half of it (cut inside a line), and once the gate opens either the
// rest or, when `replace`, a new file in its place. Other commands (the path
// lookups) go to the real interpreter.
void SlowInterpreter(const TempPrefix& p, bool replace) {
  const std::string script = p.root() + "/slow-interpreter";
  const std::string gate = p.root() + "/gate";
  unlink(gate.c_str());
  ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
  std::ofstream(script)
      << "#!/bin/sh\nc=\"$TABULON_PREFIX/drive_c\"\ni='" << TABULON_TEST_BIN_DIR
      << "/tabulon-interpreter'\n"
         "grep -q 'tabulon0[.]dir' \"$c/tabulon_.bat\" || exec \"$i\" \"$@\"\n"
         "sed -i 's/tabulon0[.]dir/full.dir/' \"$c/tabulon_.bat\"\n"
         "\"$i\" \"$@\" || exit $?\n"
      << "size=$(wc -c < \"$c/full.dir\")\nhead -c $((size / 2)) \"$c/full.dir\" > "
         "\"$c/tabulon0.dir\"\n"
      << "read go < '" << gate << "'\n"
      << (replace ? "rm \"$c/tabulon0.dir\"\ncat \"$c/full.dir\" > \"$c/tabulon0.dir\"\n"
                  : "tail -c +$((size / 2 + 1)) \"$c/full.dir\" >> \"$c/tabulon0.dir\"\n")
      << "rm \"$c/full.dir\"\n";
  chmod(script.c_str(), 0755);
  unlink(p.c("command.com").c_str());
  ASSERT_EQ(symlink(script.c_str(), p.c("command.com").c_str()), 0);
}

// Opens the gate of SlowInterpreter once the run has shown a count of rows
// above 0, that is, once rows were written from the first half alone; and
// in any case after a minute, so that a run that never shows one ends (and
// fails) instead of waiting for good. The count it opened at, or 0.
class Gate {
 public:
  explicit Gate(const TempPrefix& p) : path_(p.root() + "/gate") {}
  void Watch(const testing::RecordingView& view) {
    if (opened_) return;
    const auto shown = std::find_if(view.progress.begin(), view.progress.end(),
                                    [](long rows) { return rows > 0; });
    const bool late = std::chrono::steady_clock::now() - start_ > std::chrono::minutes(1);
    if (shown == view.progress.end() && !late) return;
    // The script may not be reading yet: then there is no reader, and the
    // next look tries again.
    const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    opened_ = write(fd, "go\n", 3) == 3;
    close(fd);
    if (opened_ && shown != view.progress.end()) opened_at_ = *shown;
  }
  long opened_at() const { return opened_at_; }

 private:
  std::string path_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  bool opened_ = false;
  long opened_at_ = 0;
};

TEST_F(InventoryRun, RowsAreWrittenWhileTheListingGrows) {
  SmallTree(prefix);
  InventoryOutcome whole = Inventory("c:\\Inventory Data\\");
  ASSERT_TRUE(whole.status.ok()) << whole.status.message();

  // The same reports, though rows were written before the listing ended.
  SlowInterpreter(prefix, false);
  Gate gate(prefix);
  InventoryOutcome slow = Inventory(
      "c:\\Inventory Data\\", {.watch = [&](const testing::RecordingView& v) { gate.Watch(v); }});
  ASSERT_TRUE(slow.status.ok()) << slow.status.message();
  EXPECT_EQ(slow.text, whole.text);
  EXPECT_EQ(slow.html, whole.html);
  EXPECT_EQ(slow.view.events, whole.view.events);
  EXPECT_GT(gate.opened_at(), 0) << "no row before the listing ended";
  EXPECT_LT(gate.opened_at(), 5);
  ASSERT_FALSE(slow.view.progress.empty());
  EXPECT_EQ(slow.view.progress.back(), 5);

  // A listing replaced while it was read is a failure, not a mix of two.
  SlowInterpreter(prefix, true);
  Gate second(prefix);
  InventoryOutcome replaced = Inventory(
      "c:\\Inventory Data\\", {.watch = [&](const testing::RecordingView& v) { second.Watch(v); }});
  EXPECT_GT(second.opened_at(), 0);  // the first half was being read
  EXPECT_FALSE(replaced.status.ok());
  EXPECT_EQ(replaced.status.message(),
            "the directory listing c:\\tabulon0.dir was removed or replaced while it was read");
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.html")), whole.html);
  EXPECT_FALSE(FileExists(prefix.c("Tabulon App/FILE_DAT.html.partial")));
}

}  // namespace
}  // namespace tabulon
