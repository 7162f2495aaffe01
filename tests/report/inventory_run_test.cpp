#include "report/inventory_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "exec/exec_context.h"
#include "exec/scratch_files.h"
#include "platform/text_file.h"
#include "report/html_report.h"
#include "state/shared_state.h"
#include "support/recording_view.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadFile;
using testing::ReadLines;
using testing::RecordingRunner;
using testing::RecordingView;
using testing::TempPrefix;

struct RunResult {
  Status status;
  RecordingView view;
  std::vector<std::string> batches;
  std::string text, html;
};

RunResult Inventory(const TempPrefix& p, const std::string& dir, const std::string& app = "") {
  RunResult run;
  SharedState().Reset();
  SharedState().Inventory_Dir = dir;
  SharedState().Chosen_Path = dir;
  SharedState().App_File_Name = app;
  RecordingRunner runner(p.drives(), true);
  ExecContext exec{p.drives(), runner};
  run.status = InventoryRun(exec, run.view, "c:\\Tabulon App");
  run.batches = runner.batches;
  run.text = ReadFile(p.c("Tabulon App/FILE_DAT.txt"));
  run.html = ReadFile(p.c("Tabulon App/FILE_DAT.html"));
  return run;
}

void Fixture(const TempPrefix& p) {
  p.Dir("Tabulon App");
  p.File("Inventory Data/Annual Report.txt", std::string(1234567, 'x'));
  p.File("Inventory Data/index.htm", "<p>");
  p.File("Inventory Data/Web Pages/page.htm", "<p>");
  p.File("Inventory Data/Web Pages/upper.HTM", "");
  p.Dir("Inventory Data/Web Pages");
  p.Dir("Inventory Data");
}

TEST(InventoryRun, SmallTreeMatchesTheGoldenReports) {
  TempPrefix p;
  Fixture(p);
  RunResult run = Inventory(p, "c:\\Inventory Data\\");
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
      "<HTML>\r\n<Head>\r\n<Title> Contents of c:\\invent~1\\\r\n</Title>\r\n"
      "<base href=\"file://" + p.c("Inventory%20Data/") + "\">\r\n</Head>\r\n<Body bgcolor=\"#FFFF77\">\r\n"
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
          "<TD><a href=\"file://" + p.c("Inventory%20Data/Web%20Pages/page.htm") + "\">page.htm</a></TD>",
          "C:\\INVENT~1\\WEBPAG~1", " 4") +
      row("UPPER", "HTM", "0",
          "<TD><a href=\"file://" + p.c("Inventory%20Data/Web%20Pages/upper.HTM") + "\">upper.HTM</a></TD>",
          "C:\\INVENT~1\\WEBPAG~1", " 5") +
      "</Table>\r\n</Body>\r\n</HTML>\r\n";
  EXPECT_EQ(run.html, html);
}

TEST(InventoryRun, EmptyDirectoryGivesHeadsAndFooterOnly) {
  TempPrefix p;
  p.Dir("Tabulon App");
  p.Dir("empty");
  RunResult run = Inventory(p, "c:\\empty\\", "notepad.exe");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_EQ(run.text, "File Name\text\tFile Size\tDate\tTime\tLong File Name\tDirectory\tIndex\r\n");
  std::vector<std::string> lines = ReadLines(p.c("Tabulon App/FILE_DAT.html"));
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[18], "</TR>");
  EXPECT_EQ(lines[19], "</Table>");
  EXPECT_EQ(run.view.events.front(), "boxes: DIR: c:\\empty\\notepad.exe");
  EXPECT_EQ(run.view.events.back(), "status: Activate a Spreadsheet...");
}

TEST(InventoryRun, DriveRootLinksRelativelyOnlyForItsOwnRows) {
  TempPrefix p;
  p.Dir("Tabulon App");
  p.File("root.htm");
  p.File("a/deep.htm");
  RunResult run = Inventory(p, "c:\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_NE(run.html.find("<base href=\"file://" + p.c() + "/\">"), std::string::npos);
  EXPECT_NE(run.html.find("<TD><a href=\"root.htm\">root.htm</a></TD>"), std::string::npos);
  EXPECT_NE(run.html.find("<TD><a href=\"file://" + p.c("a/deep.htm") + "\">deep.htm</a></TD>"),
            std::string::npos);
}

TEST(InventoryRun, LinksOnlyForHtmOrHTMAndShorteningBounds) {
  TempPrefix p;
  p.Dir("Tabulon App");
  const std::string n26 = std::string(22, 'a') + ".htm";      // 26 characters
  const std::string n27 = std::string(23, 'b') + ".htm";      // 27
  const std::string dir30 = std::string(27, 'd');             // C:\ + 27 = 30
  const std::string dir31 = std::string(28, 'e');             // 31
  p.File("links/" + n26);
  p.File("links/" + n27);
  p.File("links/mixed.Htm");
  p.File("links/noext");
  p.File(dir30 + "/f.txt");
  p.File(dir31 + "/g.txt");
  RunResult run = Inventory(p, "c:\\links\\");
  ASSERT_TRUE(run.status.ok());
  EXPECT_NE(run.html.find("<a href=\"" + n26 + "\">" + n26 + "</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"" + n27 + "\">..." + n27.substr(3) + "</a>"), std::string::npos);
  // Short names are capitals, so the extension column of mixed.Htm reads HTM.
  EXPECT_NE(run.html.find("<a href=\"mixed.Htm\">mixed.Htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<TD>noext</TD>"), std::string::npos);
  EXPECT_NE(run.text.find("\t   \t0\t"), std::string::npos);  // no extension: three blanks

  RunResult root = Inventory(p, "c:\\");
  ASSERT_TRUE(root.status.ok());
  const std::string shown30 = "C:\\" + std::string(6, 'D') + "~1";
  EXPECT_NE(root.html.find("<TD>" + shown30 + "</TD>"), std::string::npos);
  SharedState().Current_Dir = std::string(30, 'x');
  EXPECT_EQ(Directory_Text(std::string(30, 'x')), std::string(30, 'x'));
  EXPECT_EQ(Directory_Text("y" + std::string(30, 'x')), "..." + std::string(26, 'x'));
}

TEST(InventoryRun, HostileNamesGiveWellFormedReportsWithEveryRow) {
  TempPrefix p;
  p.Dir("Tabulon App");
  const std::vector<std::string> names = {"<script>alert(1)<", "a&b.htm", "q\"uote.htm",
                                          "#frag?.htm", "tab\there.htm", "new\nline.htm",
                                          "100%.htm", "javascript:alert(1).htm",
                                          "back\\slash.htm", "\xc3\xa9t\xc3\xa9.htm"};
  for (const std::string& n : names) p.File("bad/" + n);
  RunResult run = Inventory(p, "c:\\bad\\");
  ASSERT_TRUE(run.status.ok());
  EXPECT_EQ(ReadLines(p.c("Tabulon App/FILE_DAT.txt")).size(), names.size() + 1);
  EXPECT_EQ(ReadLines(p.c("Tabulon App/FILE_DAT.html")).size(), 19 + 10 * names.size() + 3);
  EXPECT_EQ(run.html.find("<script>"), std::string::npos);
  EXPECT_NE(run.html.find("&lt;script&gt;alert(1)&lt;"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"a%26b.htm\">a&amp;b.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"q%22uote.htm\">q&quot;uote.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"%23frag%3F.htm\">#frag?.htm</a>"), std::string::npos);
  // The listing shows the tab as "?"; the link names the real file.
  EXPECT_NE(run.html.find("<a href=\"tab%09here.htm\">tab?here.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"new%0Aline.htm\">new?line.htm</a>"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"100%25.htm\">100%.htm</a>"), std::string::npos);
  // Link targets are always paths: no scheme, no backslash, no raw byte over 127.
  EXPECT_EQ(run.html.find("href=\"javascript:"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"javascript%3Aalert%281%29.htm\">"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"back%5Cslash.htm\">"), std::string::npos);
  EXPECT_NE(run.html.find("<a href=\"%C3%A9t%C3%A9.htm\">"), std::string::npos);
}

TEST(InventoryRun, FailuresNameTheFileAndKeepEarlierReports) {
  TempPrefix p;
  Fixture(p);
  ASSERT_TRUE(Inventory(p, "c:\\Inventory Data\\").status.ok());
  const std::string good = ReadFile(p.c("Tabulon App/FILE_DAT.html"));

  // The report cannot be created: a directory stands in its place.
  p.Dir("Tabulon App/FILE_DAT.txt.partial");
  RunResult run = Inventory(p, "c:\\Inventory Data\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("FILE_DAT.txt"), std::string::npos) << run.status.message();
  EXPECT_NE(run.status.message().find("Is a directory"), std::string::npos) << run.status.message();
  EXPECT_EQ(ReadFile(p.c("Tabulon App/FILE_DAT.html")), good);
  EXPECT_EQ(run.view.events.back(), "boxes: DIR: c:\\Inventory Data\\");
  rmdir(p.c("Tabulon App/FILE_DAT.txt.partial").c_str());

  // No interpreter: no listing, and no stale listing passes for a new one.
  ASSERT_EQ(unlink(p.c("command.com").c_str()), 0);
  run = Inventory(p, "c:\\Inventory Data\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("c:\\command.com could not be started"), std::string::npos)
      << run.status.message();
  EXPECT_EQ(ReadFile(p.c("Tabulon App/FILE_DAT.html")), good);
}

TEST(HtmlReport, LinkTestLooksAtTheExtensionColumnAsItStands) {
  TempPrefix p;
  struct Case {
    std::string ext;
    bool link;
  };
  for (const Case& c : {Case{"HTM", true}, Case{"htm", true}, Case{"Htm", false},
                        Case{"HTML", false}, Case{"   ", false}}) {
    Shared_State& st = SharedState();
    st.Reset();
    st.Row_Name = "PAGE";
    st.Row_Ext = c.ext;
    st.Row_Size = st.Row_Size_Text = "1";
    st.Row_Date = DateValue{1996, 11, 30};
    st.Row_Time = "10:30a";
    st.Row_Long_Name = "page.htm";
    st.Current_Dir = "C:\\DOCS";
    FileWriter out;
    std::string path = p.c("row.html");
    ASSERT_TRUE(out.Create(path).ok());
    HtmlReport report(p.drives());
    report.WriteHead(out, "c:\\docs\\", "c:\\docs\\", "c:\\docs\\\\");
    report.WriteRow(out, " 1");
    ASSERT_TRUE(out.Close().ok());
    std::string html = ReadFile(path);
    EXPECT_EQ(html.find("<a href=\"page.htm\">") != std::string::npos, c.link) << c.ext;
  }
}

TEST(InventoryRun, ProgressEndsAtTheNumberOfEntries) {
  TempPrefix p;
  p.Dir("Tabulon App");
  for (int d = 0; d < 20; ++d)
    for (int f = 0; f < 100; ++f) p.File("big/d" + std::to_string(d) + "/f" + std::to_string(f));
  RunResult run = Inventory(p, "c:\\big\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  ASSERT_FALSE(run.view.progress.empty());
  EXPECT_EQ(run.view.progress.back(), 20 * 100 + 20);
  EXPECT_TRUE(std::is_sorted(run.view.progress.begin(), run.view.progress.end()));
}

}  // namespace
}  // namespace tabulon
