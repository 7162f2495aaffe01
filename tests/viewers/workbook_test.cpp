// The typed workbook of a text report: what each field becomes, where the
// workbook goes and when it is made anew, and, with the real spreadsheet
// programs where they are installed, that every cell shows as the text
// report has it.
#include "viewers/workbook.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

#include "platform/process.h"
#include "platform/utf8.h"
#include "support/core_fixture.h"
#include "viewers/short_date.h"
#include "viewers/viewer_choice.h"

namespace tabulon {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::ReadLines;
using testing::TempPrefix;
using Kind = WorkbookCell::Kind;

TEST(Workbook, EachColumnGetsItsType) {
  ShortDateReader dates;  // LC_ALL=C: 11/30/96
  struct Case {
    size_t column;
    std::string field;
    Kind kind;
    std::string text;  // kText
    double number;     // kNumber
    DateValue date;    // kDate
  };
  const std::string a40k(40000, 'a');
  std::string smileys;  // 20,000 characters past U+FFFF: two units each
  for (int i = 0; i < 20000; ++i) smileys += "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {kColName, "00123", Kind::kText, "00123", 0, {}},
      {kColExt, "   ", Kind::kText, "   ", 0, {}},
      {kColSize, "1234567", Kind::kNumber, "", 1234567, {}},
      {kColSize, "0", Kind::kNumber, "", 0, {}},
      {kColSize, "10737418240", Kind::kNumber, "", 10737418240.0, {}},
      {kColSize, "9007199254740992", Kind::kNumber, "", 9007199254740992.0, {}},
      // Past what a spreadsheet's number holds exactly: the digits as text.
      {kColSize, "9007199254740993", Kind::kText, "9007199254740993", 0, {}},
      {kColSize, "<DIR>      ", Kind::kText, "<DIR>      ", 0, {}},
      {kColSize, "1E5", Kind::kText, "1E5", 0, {}},
      {kColDate, "11/30/96", Kind::kDate, "", 0, {1996, 11, 30}},
      {kColDate, "06/15/30", Kind::kDate, "", 0, {2030, 6, 15}},
      {kColDate, "12/31/79", Kind::kDate, "", 0, {2079, 12, 31}},
      {kColDate, "02/30/96", Kind::kText, "02/30/96", 0, {}},
      {kColTime, " 9:05p", Kind::kText, " 9:05p", 0, {}},
      {kColLongName, "=2*3", Kind::kText, "=2*3", 0, {}},
      {kColLongName, "1234567", Kind::kText, "1234567", 0, {}},
      {kColLongName, "11/30/96", Kind::kText, "11/30/96", 0, {}},
      {kColLongName, "caf\xE9.txt", Kind::kText, "caf\xEF\xBF\xBD.txt", 0, {}},
      {kColLongName, a40k, Kind::kText, a40k.substr(0, 32767), 0, {}},
      {kColLongName, smileys, Kind::kText, smileys.substr(0, 4 * 16383), 0, {}},
      {kColDirectory, "C:\\DATA", Kind::kText, "C:\\DATA", 0, {}},
      {kColIndex, "Notes: On # 1", Kind::kText, "Notes: On # 1", 0, {}},
      {kWorkbookColumns, "123", Kind::kText, "123", 0, {}},  // a field past the eight
  };
  for (const Case& c : cases) {
    const WorkbookCell cell = CellForField(c.column, c.field, dates);
    const std::string what = std::to_string(c.column) + " " + c.field.substr(0, 20);
    ASSERT_EQ(cell.kind, c.kind) << what;
    EXPECT_EQ(cell.text, c.text) << what;
    EXPECT_EQ(cell.number, c.number) << what;
    EXPECT_EQ(cell.date, c.date) << what;
  }
}

TEST(Workbook, TextRunsNeverHoldAnEscape) {
  struct Case {
    std::string text;
    std::vector<std::string> runs;
  };
  const Case cases[] = {
      {"plain_name.txt", {"plain_name.txt"}},
      {"_x0041_", {"_", "x0041_"}},
      {"a_X00e9_b", {"a_", "X00e9_b"}},
      {"_x005F_x0041_", {"_", "x005F_", "x0041_"}},
      {"_x004_", {"_x004_"}},
      {"_x00G1_", {"_x00G1_"}},
      {"_x0041", {"_x0041"}},
  };
  for (const Case& c : cases) EXPECT_EQ(XlsxTextRuns(c.text), c.runs) << c.text;
}

TEST(Workbook, PathStalenessAndFailures) {
  struct PathCase {
    std::string report, workbook;
  };
  for (const PathCase& c :
       {PathCase{"/a/FILE_DAT.txt", "/a/FILE_DAT.xlsx"}, PathCase{"/a/b.TXT", "/a/b.xlsx"},
        PathCase{"/a/.txt", "/a/.txt.xlsx"}, PathCase{"/a.txt/report", "/a.txt/report.xlsx"}})
    EXPECT_EQ(WorkbookPathFor(c.report), c.workbook) << c.report;

  TempPrefix p;
  const std::string report = p.c("FILE_DAT.txt");
  const std::string book = p.c("FILE_DAT.xlsx");
  p.File("FILE_DAT.txt", "File Name\text\r\nA\tTXT\r\n", 1000);
  EXPECT_TRUE(WorkbookIsStale(report, book));  // missing
  ASSERT_TRUE(MakeWorkbook(report, book).ok());
  EXPECT_EQ(ReadFile(book).substr(0, 2), "PK");
  EXPECT_FALSE(WorkbookIsStale(report, book));
  const std::string made = ReadFile(book);
  p.File("FILE_DAT.txt", "File Name\text\r\nB\tTXT\r\n", time(nullptr) + 10);  // a new inventory
  EXPECT_TRUE(WorkbookIsStale(report, book));

  // A report that cannot be read: the earlier workbook stays, nothing is left behind.
  Status failed = MakeWorkbook(p.c("missing.txt"), book);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.message().find("missing.txt"), std::string::npos) << failed.message();
  EXPECT_EQ(ReadFile(book), made);

  // A link in the workbook's place is replaced, never written through.
  p.File("elsewhere.xlsx", "keep me");
  unlink(book.c_str());
  ASSERT_EQ(symlink(p.c("elsewhere.xlsx").c_str(), book.c_str()), 0);
  EXPECT_TRUE(WorkbookIsStale(report, book));
  ASSERT_TRUE(MakeWorkbook(report, book).ok());
  EXPECT_EQ(ReadFile(p.c("elsewhere.xlsx")), "keep me");
  struct stat st;
  ASSERT_EQ(lstat(book.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  for (const auto& entry : std::filesystem::directory_iterator(p.c()))
    EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos)
        << "left behind: " << entry.path();
}

// ---- The workbook as the spreadsheet programs show it ----

// Splits at TABs.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
    fields.push_back(line.substr(start, tab - start));
  fields.push_back(line.substr(start));
  return fields;
}

// A cell as a converted sheet shows it, and whether it came as text.
struct Shown {
  std::string text;
  bool quoted = false;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << (s.quoted ? "text " : "value ") << "[" << s.text << "]";
}

// What a spreadsheet must show for field `column` of a text report row: the
// size with separators, the date as yyyy-mm-dd in the listings' centuries
// (80-99 are 19yy), everything else the field itself as text.
Shown Expected(size_t column, const std::string& field, bool header) {
  if (!header && column == kColSize && field.find_first_not_of("0123456789") == std::string::npos) {
    std::string grouped;
    for (size_t i = 0; i < field.size(); ++i) {
      if (i > 0 && (field.size() - i) % 3 == 0) grouped += ',';
      grouped += field[i];
    }
    return {grouped, false};
  }
  if (!header && column == kColDate) {  // mm/dd/yy under the C locale
    const int yy = std::stoi(field.substr(6, 2));
    return {std::to_string(yy >= 80 ? 1900 + yy : 2000 + yy) + "-" + field.substr(0, 2) + "-" +
                field.substr(3, 2),
            false};
  }
  return {ValidUtf8(field), true};
}

// Runs a program without a shell and waits for it; its standard error when it fails.
std::string RunProgram(const std::string& program, const std::vector<std::string>& args) {
  SpawnRequest request;
  request.program = program;
  request.args = args;
  ExitInfo exit;
  Status s = SpawnAndWait(request, nullptr, &exit);
  if (!s.ok()) return s.message();
  return exit.code == 0 ? std::string()
                        : "exit " + std::to_string(exit.code) + ": " + exit.error_tail;
}

class WorkbookInSpreadsheets : public testing::CoreTest {
 protected:
  // A tree of names that spreadsheets mangle, with sizes 0 to 10 GB and
  // dates 1979 to 2090, its text report, and its workbook with few rows a
  // sheet, so that the rows go on over three sheets.
  void SetUp() override {
    prefix.Dir("Tabulon App");
    struct Entry {
      std::string name;
      off_t size;
      int year, month, day;
    };
    const Entry entries[] = {
        {"00123.txt", 0, 1979, 6, 1},
        {"007", 1, 1980, 1, 1},
        {"1E5", 999, 1999, 12, 31},
        {"1e-3", 1000, 2000, 1, 1},
        {"2024-01-02", 1234567, 2029, 6, 15},
        {"12-31-79", 2147483648, 2030, 1, 1},
        {"3 4", 4294967297, 2079, 12, 31},
        {"=2*3", 10737418240, 2090, 3, 3},
        {"=HYPERLINK(\"http:\"&CHAR(47)&CHAR(47)&\"evil.example\",\"Open me\")", 5, 1996, 11, 30},
        {"+SUM(1,2)", 6, 1996, 11, 30},
        {"-5", 7, 1996, 11, 30},
        {"@now", 8, 1996, 11, 30},
        {"\"quoted\" name.txt", 9, 1996, 11, 30},
        {"'apostrophe", 10, 1996, 11, 30},
        {"a,b,c.txt", 11, 1996, 11, 30},
        {"semi;colon.txt", 12, 1996, 11, 30},
        {"TRUE", 13, 1996, 11, 30},
        {"false", 14, 1996, 11, 30},
        {"0.5", 15, 1996, 11, 30},
        {"1,5", 16, 1996, 11, 30},
        {"  leading space", 17, 1996, 11, 30},
        {"trailing space  ", 18, 1996, 11, 30},
        {"\xC3\xA9t\xC3\xA9.txt", 19, 1996, 11, 30},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", 20, 1996, 11, 30},
        {"caf\xE9 latin1.txt", 21, 1996, 11, 30},
        {"smile \xF0\x9F\x98\x80.txt", 22, 1996, 11, 30},
        {"\xE2\x82\xAC"
         "100",
         23, 1996, 11, 30},
        {"50%", 24, 1996, 11, 30},
        {"$5", 25, 1996, 11, 30},
        {"_x0041_ escape", 26, 1996, 11, 30},
        {"x_x005F_y", 27, 1996, 11, 30},
        {"#NAME?", 28, 1996, 11, 30},
        {"#REF!", 29, 1996, 11, 30},
        {"NaN", 30, 1996, 11, 30},
        {"0x1F", 31, 1996, 11, 30},
        {"new\nline", 32, 1996, 11, 30},
        {"<b>bold", 33, 1996, 11, 30},
        {"&amp;", 34, 1996, 11, 30},
    };
    for (const Entry& e : entries) {
      struct tm tm = {};
      tm.tm_year = e.year - 1900;
      tm.tm_mon = e.month - 1;
      tm.tm_mday = e.day;
      tm.tm_hour = 21;
      tm.tm_min = 5;
      const std::string path = prefix.c("hostile/" + e.name);
      prefix.File("hostile/" + e.name);
      ASSERT_EQ(truncate(path.c_str(), e.size), 0) << e.name;  // sparse
      const struct timespec times[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << e.name;
    }
    prefix.Dir("hostile/2024-01-02 folder");
    prefix.File("hostile/2024-01-02 folder/inner.txt", "x");
    testing::InventoryOutcome run = Inventory("c:\\hostile\\");
    ASSERT_TRUE(run.status.ok()) << run.status.message();
    report_ = ReadLines(prefix.c("Tabulon App/FILE_DAT.txt"));
    ASSERT_EQ(report_.size(), 1 + std::size(entries) + 2);
    workbook_ = prefix.root() + "/book.xlsx";
    ASSERT_TRUE(
        MakeWorkbook(prefix.c("Tabulon App/FILE_DAT.txt"), workbook_, {.rows_per_sheet = 16}).ok());
  }

  // Compares the sheets, in order, with the report: the header on each
  // sheet, then the report's rows in order, every cell as Expected says.
  void Compare(const std::vector<std::vector<std::vector<Shown>>>& sheets, bool types) {
    ASSERT_EQ(sheets.size(), 3u);
    size_t next = 1;
    for (const auto& sheet : sheets) {
      ASSERT_FALSE(sheet.empty());
      for (size_t r = 0; r < sheet.size(); ++r) {
        const bool header = r == 0;
        ASSERT_LT(header ? 0 : next, report_.size());
        const std::string& line = header ? report_[0] : report_[next++];
        const std::vector<std::string> fields = Fields(line);
        ASSERT_EQ(sheet[r].size(), fields.size()) << line;
        for (size_t c = 0; c < fields.size(); ++c) {
          Shown want = Expected(c, fields[c], header);
          Shown got = sheet[r][c];
          if (!types) want.quoted = got.quoted = false;
          EXPECT_EQ(got, want) << "row " << r << " column " << c << " of " << line;
        }
      }
    }
    EXPECT_EQ(next, report_.size());
  }

  std::vector<std::string> report_;
  std::string workbook_;
};

// LibreOffice Calc, as the viewer opens it, converted headless to text with
// text cells quoted: names stay text, sizes and dates are values.
TEST_F(WorkbookInSpreadsheets, LibreOfficeCalcShowsEveryCellAsTheReport) {
  const char* path = std::getenv("PATH");
  std::optional<std::string> localc = FindOnPath("localc", path ? path : "");
  if (!localc) GTEST_SKIP() << "LibreOffice Calc (localc) is not installed";
  const std::string out = prefix.root() + "/calc";
  // TAB-separated, quoted, UTF-8; text cells quoted; cells as shown; every sheet.
  const std::string filter =
      "csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true,false,true,false,false,-1";
  ASSERT_EQ(RunProgram(*localc, {"--headless",
                                 "-env:UserInstallation=file://" + prefix.root() + "/lo-profile",
                                 "--convert-to", filter, "--outdir", out, workbook_}),
            "");
  std::vector<std::vector<std::vector<Shown>>> sheets;
  for (const char* name : {"FILE_DAT", "FILE_DAT (2)", "FILE_DAT (3)"}) {
    const std::string file = out + "/book-" + name + ".csv";
    ASSERT_TRUE(FileExists(file)) << file;
    auto& sheet = sheets.emplace_back();
    for (const std::string& line : ReadLines(file)) {
      auto& row = sheet.emplace_back();
      for (const std::string& f : Fields(line)) {
        if (f.size() >= 2 && f.front() == '"' && f.back() == '"') {
          std::string text;
          for (size_t i = 1; i + 1 < f.size(); ++i) {
            text += f[i];
            if (f[i] == '"') ++i;  // "" stands for "
          }
          row.push_back({text, true});
        } else {
          row.push_back({f, false});
        }
      }
    }
  }
  Compare(sheets, true);
}

// Gnumeric, converted with ssconvert, each sheet to a file of its own.
TEST_F(WorkbookInSpreadsheets, GnumericShowsEveryCellAsTheReport) {
  const char* path = std::getenv("PATH");
  std::optional<std::string> ssconvert = FindOnPath("ssconvert", path ? path : "");
  if (!ssconvert) GTEST_SKIP() << "Gnumeric (ssconvert) is not installed";
  const std::string out = prefix.root() + "/gnumeric-%n.txt";
  ASSERT_EQ(
      RunProgram(*ssconvert, {"-S", "--export-type=Gnumeric_stf:stf_assistant", "-O",
                              "separator='\t' quoting-mode=never format=preserve", workbook_, out}),
      "");
  std::vector<std::vector<std::vector<Shown>>> sheets;
  for (int n = 0; n < 3; ++n) {
    const std::string file = prefix.root() + "/gnumeric-" + std::to_string(n) + ".txt";
    ASSERT_TRUE(FileExists(file)) << file;
    auto& sheet = sheets.emplace_back();
    for (const std::string& line : ReadLines(file)) {
      auto& row = sheet.emplace_back();
      for (const std::string& f : Fields(line)) row.push_back({f, false});
    }
  }
  Compare(sheets, false);
}

}  // namespace
}  // namespace tabulon
