#include "interpreter/interpreter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <set>
#include <sstream>

#include "interpreter/dir_command.h"
#include "interpreter/listing_format.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadLines;
using testing::TempPrefix;

// Runs one command in-process and returns the lines of c:\out.dir.
std::vector<std::string> Listing(const TempPrefix& p, const std::string& command,
                                 std::string* err = nullptr) {
  std::ostringstream errors;
  Interpreter interpreter(p.drives(), errors);
  interpreter.RunCommand(command + " > c:\\out.dir");
  if (err) *err = errors.str();
  return ReadLines(p.c("out.dir"));
}

TEST(Interpreter, RecursiveDirOfAFixtureTreeByColumns) {
  TempPrefix p;
  p.File("tree/Annual Report.txt", std::string(1234567, 'x'));
  p.File("tree/index.htm", "<p>");
  p.File("tree/Archive 1996/old.dat", "12345");
  p.Dir("tree/Archive 1996");
  p.Dir("tree");
  std::vector<std::string> lines = Listing(p, "dir c:\\tree\\*.* /s");
  const std::vector<std::string> expected = {
      " Volume in drive C has no label",
      " Volume Serial Number is 1A2B-3C4D",
      "",
      " Directory of C:\\TREE",
      "",
      ".              <DIR>        11-30-96 10:30a .",
      "..             <DIR>        11-30-96 10:30a ..",
      "ANNUAL~1 TXT     1,234,567  11-30-96 10:30a Annual Report.txt",
      "ARCHIV~1       <DIR>        11-30-96 10:30a Archive 1996",
      "INDEX    HTM             3  11-30-96 10:30a index.htm",
      "         2 file(s)      1,234,570 bytes",
      "",
      " Directory of C:\\TREE\\ARCHIV~1",
      "",
      ".              <DIR>        11-30-96 10:30a .",
      "..             <DIR>        11-30-96 10:30a ..",
      "OLD      DAT             5  11-30-96 10:30a old.dat",
      "         1 file(s)              5 bytes",
      "",
      "     Total Files Listed:",
      "         3 file(s)      1,234,575 bytes",
  };
  // ".." is the drive root, whose time the test does not fix.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("..", 0) == 0) continue;
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  }
  // Every line that is not a header or an entry stays within 44 columns.
  for (const std::string& line : lines) {
    if (line.size() > 44) {
      EXPECT_TRUE(line[0] == '.' || line.substr(28, 3) == "11-") << line;
    }
  }
  EXPECT_EQ(lines[7].substr(12, 14), "     1,234,567");
  EXPECT_EQ(lines[8].substr(12, 14), "   <DIR>      ");
  EXPECT_EQ(lines[8].substr(44), "Archive 1996");
}

TEST(Interpreter, SearchFindsMatchesInTwoDirectoriesOrSaysFileNotFound) {
  TempPrefix p;
  p.File("Program Files/Office/QPRO.EXE", "x");
  p.File("old/qpro.exe", "y");
  p.File("old/qprodemo.exe", "z");
  std::vector<std::string> lines = Listing(p, "dir c:\\qpro.exe /s");
  std::vector<std::string> headers, rows;
  for (const std::string& line : lines) {
    if (line.rfind(" Directory of ", 0) == 0) headers.push_back(line);
    if (line.size() > 44) rows.push_back(line.substr(44));
  }
  EXPECT_EQ(headers, (std::vector<std::string>{" Directory of C:\\OLD",
                                               " Directory of C:\\PROGRA~1\\OFFICE"}));
  EXPECT_EQ(rows, (std::vector<std::string>{"qpro.exe", "QPRO.EXE"}));

  std::string err;
  EXPECT_EQ(Listing(p, "dir c:\\nothere.exe /s", &err),
            std::vector<std::string>{"File not found"});
  EXPECT_NE(err.find("File not found"), std::string::npos);
}

TEST(Interpreter, LookupMatchesShortAndLongNames) {
  TempPrefix p;
  p.Dir("Program Files");
  p.Dir("progress");
  p.Dir("other");
  std::vector<std::string> lines = Listing(p, "dir c:\\progra*");
  std::vector<std::string> rows;
  for (const std::string& line : lines)
    if (line.size() > 44) rows.push_back(line.substr(0, 9) + "|" + line.substr(44));
  EXPECT_EQ(rows, (std::vector<std::string>{"PROGRA~1 |Program Files"}));
  EXPECT_EQ(lines[3], " Directory of C:\\");
}

TEST(Interpreter, HostileNamesKeepEveryRowOnItsLine) {
  TempPrefix p;
  const std::vector<std::string> names = {
      "a b c.txt", "<>|&\".txt", "tab\there", "new\nline", std::string(255, 'n'),
      "bad\xff\xfe utf8", "-rf", "semi;colon", "$(reboot)"};
  for (const std::string& name : names) p.File("h/" + name, "1");
  std::vector<std::string> lines = Listing(p, "dir c:\\h\\*.* /s");
  std::vector<std::string> shown;
  for (const std::string& line : lines)
    if (line.size() > 44 && line[0] != '.') shown.push_back(line.substr(44));
  ASSERT_EQ(shown.size(), names.size());
  std::set<std::string> got(shown.begin(), shown.end());
  for (const std::string& name : names) EXPECT_TRUE(got.count(PrintableName(name))) << name;
  EXPECT_TRUE(got.count("tab?here"));
  EXPECT_TRUE(got.count("new?line"));
}

TEST(Interpreter, SymlinkLoopsAndUnreadableDirectoriesDoNotStopTheListing) {
  TempPrefix p;
  p.File("t/sub/file.txt", "abc");
  ASSERT_EQ(symlink("..", p.c("t/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("t/dangling").c_str()), 0);
  p.File("t/locked/secret.txt", "s");
  chmod(p.c("t/locked").c_str(), 0);
  std::string err;
  std::vector<std::string> lines = Listing(p, "dir c:\\t\\*.* /s", &err);
  chmod(p.c("t/locked").c_str(), 0755);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("file.txt"), std::string::npos);
  bool loop_as_dir = false, dangling_as_empty_file = false;
  for (const std::string& line : lines) {
    if (line.size() > 44 && line.substr(44) == "loop") loop_as_dir = line.substr(12, 14) == "   <DIR>      ";
    if (line.size() > 44 && line.substr(44) == "dangling")
      dangling_as_empty_file = line.substr(12, 14) == "             0";
  }
  EXPECT_TRUE(loop_as_dir);
  EXPECT_TRUE(dangling_as_empty_file);
  if (geteuid() != 0) {  // root reads every directory
    EXPECT_EQ(all.find("secret.txt"), std::string::npos);
    EXPECT_NE(err.find("LOCKED"), std::string::npos);
  }
}

TEST(Interpreter, DelAndUnknownCommandsAndBadPaths) {
  TempPrefix p;
  p.File("gone.dir", "x");
  struct Case {
    const char* command;
    int result;
    const char* message;  // part of what goes to standard error, or ""
  };
  const Case cases[] = {
      {"del c:\\gone.dir", 0, ""},
      {"del c:\\gone.dir", 0, "Could Not Find c:\\gone.dir"},
      {"del c:\\nodir\\x.dir", 0, "Could Not Find"},
      {"cd \\", 0, ""},
      {"frobnicate now", 1, "Bad command or file name"},
      {"c:\\missing.exe c:\\x.txt", 1, "Bad command or file name"},
      {"c:\\viewers", 1, "Bad command or file name"},
      {"dir q:\\*.* > c:\\q.dir", 1, "Invalid drive"},
      {"dir c:\\nope\\*.* > c:\\q.dir", 1, "Path not found"},
      {"dir c:\\*.* /x", 1, "Invalid switch"},
      {"c:\\none.bat", 1, "Batch file missing"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    Interpreter interpreter(p.drives(), err);
    EXPECT_EQ(interpreter.RunCommand(c.command), c.result) << c.command;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.command << ": " << err.str();
  }
  EXPECT_FALSE(testing::FileExists(p.c("gone.dir")));
}

TEST(Interpreter, BatchGoesOnAfterAFailingLine) {
  TempPrefix p;
  p.File("a.txt", "1");
  p.File("run.bat", "bogus line\r\ndir c:\\a.txt > c:\\out.dir\r\ndel c:\\nothing\n");
  std::ostringstream err;
  Interpreter interpreter(p.drives(), err);
  interpreter.RunArguments({"/c", "c:\\run.bat"});
  std::vector<std::string> lines = ReadLines(p.c("out.dir"));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5].substr(44), "a.txt");
  EXPECT_NE(err.str().find("Bad command"), std::string::npos);
}

TEST(Interpreter, WildcardTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "anything", true},   {"*.*", ".", true},         {"progra*", "Program Files", true},
      {"progra*", "PROGRA~1", true}, {"progra*", "prog", false}, {"excel.exe", "EXCEL.EXE", true},
      {"excel.exe", "excel.exe.bak", false}, {"a?c", "abc", true}, {"*.txt", "x.TXT", true},
      {"report*", "Reports 1996", true}, {"*x*", "abc", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(ListingFormat, SizeColumn) {
  EXPECT_EQ(SizeColumn(0), "             0");
  EXPECT_EQ(SizeColumn(1234567), "     1,234,567");
  EXPECT_EQ(SizeColumn(99999999999ULL), "99,999,999,999");
  EXPECT_EQ(SizeColumn(123456789012ULL), "  123456789012");
  EXPECT_EQ(SizeColumn(~0ULL), "99999999999999");
}

}  // namespace
}  // namespace tabulon
