/*
 * Runs DOS-style commands against a throwaway directory tree and checks the rows, the error text
 * and the exit status that come back. Listings are redirected to c:\out.dir and read back as
 * lines, so redirection and drive mapping are exercised along with the listing itself. Tests about
 * permissions go through a forked child that gives up root, and its error text comes back through
 * a file in the prefix. Tables of cases cover the helpers for wildcards, line splitting and
 * combining exit statuses. Within a test, cases that share one prefix also share its files, so
 * their order can matter.
 */
#include "interpreter/interpreter.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <algorithm>
#include <set>
#include <sstream>

#include "interpreter/batch_file.h"
#include "interpreter/dir_command.h"
#include "platform/text.h"
#include "platform/wildcard.h"
#include "interpreter/exit_status.h"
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
  // The redirection is part of the command, so the interpreter itself creates out.dir. The
  // command's exit status is dropped here; tests that need it call RunCommand themselves.
  interpreter.RunCommand(command + " > c:\\out.dir");
  if (err) *err = errors.str();
  return ReadLines(p.c("out.dir"));
}

// Pins the whole layout byte by byte: volume lines, one block per directory, a file count and byte
// sum per block, and the grand total. The sums trace as 1,234,567 + 3 = 1,234,570 for the first
// block, and 5 more from old.dat give 1,234,575.
TEST(Interpreter, RecursiveDirOfAFixtureTreeByColumns) {
  TempPrefix p;
  p.File("tree/Annual Report.txt", std::string(1234567, 'x'));
  p.File("tree/index.htm", "<p>");
  p.File("tree/Archive 1996/old.dat", "12345");
  // Both directories are named again once their files exist, because adding an entry changes a
  // directory's time and the expected rows want 11-30-96 10:30a for them too.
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
    // The prefix test skips the ".." row of both blocks, so neither is compared by content, though
    // both still count in the size check above.
    if (lines[i].rfind("..", 0) == 0) continue;
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  }
  // Every line that is not a header or an entry stays within 44 columns.
  for (const std::string& line : lines) {
    // An entry row has the short name and extension in columns 0 to 11, the size or <DIR> in 12 to
    // 25, the date from 28 and the long name from 44. Anything longer than 44 must therefore be a
    // dot row or carry the month "11-" at column 28.
    if (line.size() > 44) {
      EXPECT_TRUE(line[0] == '.' || line.substr(28, 3) == "11-") << line;
    }
  }
  // Size and <DIR> share one field of 14 columns: the size is flush right, while <DIR> has three
  // blanks before it and six after.
  EXPECT_EQ(lines[7].substr(12, 14), "     1,234,567");
  EXPECT_EQ(lines[8].substr(12, 14), "   <DIR>      ");
  EXPECT_EQ(lines[8].substr(44), "Archive 1996");
}

// A search prints a header only for directories that hold a match, so the root gets none. A
// pattern without wildcards must match the whole name, which keeps qprodemo.exe out.
TEST(Interpreter, SearchFindsMatchesInTwoDirectoriesOrSaysFileNotFound) {
  TempPrefix p;
  p.File("Program Files/Office/QPRO.EXE", "x");
  p.File("old/qpro.exe", "y");
  p.File("old/qprodemo.exe", "z");
  std::vector<std::string> lines = Listing(p, "dir c:\\qpro.exe /s");
  std::vector<std::string> headers, rows;
  for (const std::string& line : lines) {
    if (line.rfind(" Directory of ", 0) == 0) headers.push_back(line);
    // Both expected headers are shorter than 44 columns, so the length test alone separates entry
    // rows from them.
    if (line.size() > 44) rows.push_back(line.substr(44));
  }
  EXPECT_EQ(headers, (std::vector<std::string>{" Directory of C:\\OLD",
                                               " Directory of C:\\PROGRA~1\\OFFICE"}));
  EXPECT_EQ(rows, (std::vector<std::string>{"qpro.exe", "QPRO.EXE"}));

  std::string err;
  // With no match the listing is that single line, without volume lines, and the same message also
  // goes to standard error.
  EXPECT_EQ(Listing(p, "dir c:\\nothere.exe /s", &err),
            std::vector<std::string>{"File not found"});
  EXPECT_NE(err.find("File not found"), std::string::npos);
}

TEST(Interpreter, LookupMatchesShortAndLongNames) {
  TempPrefix p;
  p.Dir("Program Files");
  p.Dir("progress");
  p.Dir("other");
  // "progress" shares only "progr" with the pattern, so it must stay out; "Program Files" matches
  // by its long name and by PROGRA~1 alike.
  std::vector<std::string> lines = Listing(p, "dir c:\\progra*");
  std::vector<std::string> rows;
  for (const std::string& line : lines)
    if (line.size() > 44) rows.push_back(line.substr(0, 9) + "|" + line.substr(44));
  EXPECT_EQ(rows, (std::vector<std::string>{"PROGRA~1 |Program Files"}));
  EXPECT_EQ(lines[3], " Directory of C:\\");
}

// Names may hold line feeds, tabs, bytes that are not valid UTF-8, shell characters, or the 255
// bytes a Linux file name can have. Each must still give exactly one row.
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
  // Compared as a set, since the order of these names is not the point. A raw line feed would cut
  // its row, leaving "new" in the set instead of "new?line".
  std::set<std::string> got(shown.begin(), shown.end());
  for (const std::string& name : names) EXPECT_TRUE(got.count(ShowControlCharacters(name))) << name;
  // Spelled out literally, so that the test does not rest on ShowControlCharacters alone, which
  // also produced the names compared above.
  EXPECT_TRUE(got.count("tab?here"));
  EXPECT_TRUE(got.count("new?line"));
}

TEST(Interpreter, SymlinkLoopsAndUnreadableDirectoriesDoNotStopTheListing) {
  TempPrefix p;
  p.File("t/sub/file.txt", "abc");
  // A link target is relative to the directory holding the link, so t/sub/loop leads back to t. A
  // walk that went down through it would meet sub and loop again and again.
  ASSERT_EQ(symlink("..", p.c("t/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("t/dangling").c_str()), 0);
  p.File("t/locked/secret.txt", "s");
  chmod(p.c("t/locked").c_str(), 0);
  std::string err;
  std::vector<std::string> lines = Listing(p, "dir c:\\t\\*.* /s", &err);
  // Rights are given back as soon as the listing is done, because a plain user cannot reach what
  // is inside a directory of mode 0.
  chmod(p.c("t/locked").c_str(), 0755);
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_NE(all.find("file.txt"), std::string::npos);
  bool loop_as_dir = false, dangling_as_empty_file = false;
  for (const std::string& line : lines) {
    // The loop must show as a directory, like its target. The dangling link has no target to
    // measure, so its row carries a size of 0 and not <DIR>.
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
  // The cases run in order on one prefix: the first del removes gone.dir, so the same command then
  // finds nothing. A del without a match still returns 0; it only says so.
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
    // Searching for an empty message succeeds on any text, so rows with "" check the result alone.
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
  // Three volume lines, the header and a blank line come before the first entry, which puts a.txt
  // at index 5. A pattern naming one file brings no "." or ".." rows ahead of it. The size check
  // guards that index.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[5].substr(44), "a.txt");
  EXPECT_NE(err.str().find("Bad command"), std::string::npos);
}

// Matching ignores case and covers the name from end to end, so "excel.exe" refuses
// "excel.exe.bak". "*.*" is special: it also takes names that have no dot.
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

// The long names of the entry rows of a listing, "." and ".." left out.
std::vector<std::string> RowNames(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  // Headers are excluded by their text and not just by length, since a deep path can make one
  // longer than 44 columns. Rows keep the order of the listing.
  for (const std::string& line : lines)
    if (line.size() > 44 && line[0] != '.' && line.rfind(" Directory of ", 0) != 0)
      names.push_back(line.substr(44));
  return names;
}

TEST(Interpreter, PatternsMatchLongOrShortNamesButNeverNamesWithoutTheirBlanks) {
  TempPrefix p;
  p.File("x/ex cel.exe");  // short name EXCEL~1.EXE
  p.File("x/excel.exe");
  p.File("x/Microsoft Excel.exe");  // short name MICROS~1.EXE
  struct Case {
    const char* pattern;
    std::vector<std::string> rows;
  };
  // "excel.exe" must not find "ex cel.exe", although the two are equal once the blank is dropped;
  // only its short name or a wildcard reaches it. In the last case the blank sorts before "c", so
  // "ex cel.exe" comes first.
  const Case cases[] = {
      {"excel.exe", {"excel.exe"}},
      {"EXCEL.EXE", {"excel.exe"}},
      {"excel~1.exe", {"ex cel.exe"}},
      {"micros~1.exe", {"Microsoft Excel.exe"}},
      {"microsoftexcel.exe", {}},
      {"ex*.exe", {"ex cel.exe", "excel.exe"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = Listing(p, std::string("dir c:\\x\\") + c.pattern);
    EXPECT_EQ(RowNames(lines), c.rows) << c.pattern;
    if (c.rows.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{"File not found"}) << c.pattern;
    }
  }
}

TEST(Interpreter, ExitStatusAndOneLineOnStandardErrorPerFailure) {
  TempPrefix p;
  p.File("a.txt", "1");
  p.File("sub/x.txt", "2");
  // Drive F holds /dev: a device where the listing goes is refused, never
  // opened; nothing is written outside the prefix.
  ASSERT_EQ(symlink("/dev", (p.prefix() + "/dosdevices/f:").c_str()), 0);
  struct Case {
    const char* command;
    int status;
    const char* message;  // how the one line on standard error starts, or "" for none
  };
  // Finding nothing, for dir as for del, is told but still counts as done. A missing path, a file
  // used as a directory, or an output that cannot be created is a failure.
  const Case cases[] = {
      {"dir c:\\*.* /s > c:\\out.dir", kExitDone, ""},
      {"dir c:\\sub\\*.* > c:\\out.dir", kExitDone, ""},
      {"dir c:\\nothere.exe /s > c:\\out.dir", kExitDone, "File not found"},
      {"dir c:\\missing\\*.* /s > c:\\out.dir", kExitFailed, "Path not found - c:\\missing\\"},
      {"dir c:\\a.txt\\*.* /s > c:\\out.dir", kExitFailed, "Path not found - c:\\a.txt\\"},
      {"dir c:\\*.* > c:\\nodir\\deeper\\out.dir", kExitFailed, "cannot create"},
      {"dir c:\\*.* > c:\\sub", kExitFailed, "cannot create"},
      {"dir c:\\*.* /s > f:\\full", kExitFailed, "cannot create f:\\full: a device"},
      {"del c:\\nothing.txt", kExitDone, "Could Not Find"},
      {"c:\\none.bat", kExitFailed, "Batch file missing"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    Interpreter interpreter(p.drives(), err);
    EXPECT_EQ(interpreter.RunCommand(c.command), c.status) << c.command;
    std::string text = err.str();
    if (*c.message == '\0') {
      EXPECT_EQ(text, "") << c.command;
    } else {
      // rfind from position 0 can match only at the start, so this asks for a prefix. The count of
      // line feeds then proves that nothing else was reported.
      EXPECT_EQ(text.rfind(c.message, 0), 0u) << c.command << ": " << text;
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.command << ": " << text;
    }
  }
}

TEST(Interpreter, ALineHoldingAControlCharacterIsRefusedWhole) {
  struct Case {
    const char* name;
    std::string batch;  // run as c:\run.bat, or "" to run `command` directly
    std::string command;
    int status;
  };
  const Case cases[] = {
      {"tab", "", "del c:\\keep.txt\t", kExitFailed},
      {"delete", "", "del c:\\keep.txt\x7f", kExitFailed},
      {"line feed", "", "del c:\\gone.txt\ndel c:\\keep.txt", kExitFailed},
      {"line feed inside a CR LF line",
       "del c:\\gone.txt\r\ndir c:\\x\ndel c:\\keep.txt\r\n", "c:\\run.bat", kExitFailed},
      {"lone CR inside a CR LF line", "del c:\\gone.txt\r\ndel c:\\keep.txt\rx\r\n", "c:\\run.bat",
       kExitFailed},
      {"LF lines", "del c:\\gone.txt\n\nrem c:\\keep.txt\n", "c:\\run.bat", kExitDone},
  };
  for (const Case& c : cases) {
    // Each case gets its own prefix, because the commands delete files that the next case needs
    // again.
    TempPrefix p;
    p.File("keep.txt", "k");
    p.File("gone.txt", "g");
    if (!c.batch.empty()) p.File("run.bat", c.batch);
    std::ostringstream err;
    Interpreter interpreter(p.drives(), err);
    // In a batch file with CR LF lines a lone line feed does not end a line. "dir c:\x", the line
    // feed and "del c:\keep.txt" are thus one line, refused as a whole, and keep.txt survives.
    EXPECT_EQ(interpreter.RunCommand(c.command), c.status) << c.name;
    EXPECT_TRUE(testing::FileExists(p.c("keep.txt"))) << c.name;
    // The good lines of a batch file still run.
    EXPECT_EQ(testing::FileExists(p.c("gone.txt")), c.batch.empty()) << c.name;
    if (c.status == kExitFailed) {
      EXPECT_EQ(err.str().rfind("Invalid character in command line - ", 0), 0u) << c.name;
    }
  }
  TempPrefix p;
  p.File("keep.txt", "k");
  std::ostringstream err;
  Interpreter interpreter(p.drives(), err);
  // The same refusal holds for a command given as separate arguments, here with the line feed
  // inside the last one.
  EXPECT_EQ(interpreter.RunArguments({"/c", "del", "c:\\x\nc:\\keep.txt"}), kExitFailed);
  EXPECT_TRUE(testing::FileExists(p.c("keep.txt")));
}

TEST(Interpreter, SplitBatchLinesTable) {
  struct Case {
    std::string text;
    std::vector<std::string_view> lines;
  };
  // One CR LF anywhere makes CR LF the only line end, and a lone LF then stays in its line;
  // without one, LF ends lines. A final line end adds no empty line, but an empty line in the
  // middle is kept.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"a\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\nb\nc\r\n", {"a", "b\nc"}},
      {"a\nb\r\nc", {"a\nb", "c"}},
      {"a\rb\n", {"a\rb"}},
      {"a\r", {"a\r"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitBatchLines(c.text), c.lines) << ShowControlCharacters(c.text);
}

TEST(Interpreter, CombineExitTable) {
  // The worse status wins whichever side it stands on: failed over unreadable, unreadable over
  // done.
  const int cases[][3] = {
      {kExitDone, kExitDone, kExitDone},           {kExitDone, kExitUnreadable, kExitUnreadable},
      {kExitUnreadable, kExitDone, kExitUnreadable}, {kExitUnreadable, kExitFailed, kExitFailed},
      {kExitFailed, kExitUnreadable, kExitFailed},   {kExitFailed, kExitDone, kExitFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(CombineExit(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// Runs `command` in a child process that permissions hold back: when the
// tests run as root, who reads every directory, the child runs as nobody.
// Returns the child's exit status and sets *err to its standard error, or
// returns -1 when it could not give up root.
int RunUnprivileged(const TempPrefix& p, const std::string& command, std::string* err) {
  // The child needs search permission on each directory above the drives, or it would fail before
  // reaching the one under test.
  for (const std::string& dir : {p.root(), p.prefix(), p.prefix() + "/dosdevices"})
    chmod(dir.c_str(), 0755);
  chmod(p.c().c_str(), 0777);  // for the listing and the error text
  const std::string err_file = p.c("err.txt");
  // Files left by an earlier call could belong to another user or pass for this call's output, so
  // both are removed first.
  unlink(err_file.c_str());
  unlink(p.c("out.dir").c_str());
  pid_t pid = fork();
  if (pid == 0) {
    // Groups go first and the user last: after setuid the process no longer has the right to
    // change its groups. Status 125 is kept for this failure, so the parent can tell it from a
    // command's result.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(125);
    std::ostringstream errors;
    int status = Interpreter(p.drives(), errors).RunCommand(command);
    // The child's memory is not shared with the parent, so the text travels in a file. The
    // temporary stream is closed at the end of this statement, before _exit, which flushes no C++
    // stream.
    std::ofstream(err_file) << errors.str();
    // _exit runs no destructors, so the child's copy of the prefix object does not clean up files
    // the parent still uses.
    _exit(status);
  }
  int wait_status = 0;
  if (pid < 0 || waitpid(pid, &wait_status, 0) != pid || !WIFEXITED(wait_status)) {
    ADD_FAILURE() << "the child for " << command << " did not end normally";
    // Not -1, so callers do not take a crashed child for a reason to skip; *err is left as it was.
    return -2;
  }
  if (WEXITSTATUS(wait_status) == 125) return -1;
  *err = testing::ReadFile(err_file);
  return WEXITSTATUS(wait_status);
}

TEST(Interpreter, AnUnreadableSubdirectoryIsNamedAndLeftOutOfAnOtherwiseCompleteListing) {
  TempPrefix p;
  p.File("t/open/seen.txt", "s");
  p.File("t/locked/secret.txt", "s");
  p.File("t/z.txt", "z");
  p.File("listing.bat", "dir c:\\t\\*.* /s > c:\\out.dir\r\ndel c:\\nothing\r\n");
  p.File("failing.bat", "dir c:\\t\\*.* /s > c:\\out.dir\r\nbogus\r\n");
  ASSERT_EQ(chmod(p.c("t/locked").c_str(), 0), 0);
  struct Case {
    const char* command;
    int status;
  };
  // A later del that succeeds does not hide the unreadable directory, while the bogus line raises
  // the status to failed.
  const Case cases[] = {
      {"dir c:\\t\\*.* /s > c:\\out.dir", kExitUnreadable},
      {"c:\\listing.bat", kExitUnreadable},
      {"c:\\failing.bat", kExitFailed},
  };
  for (const Case& c : cases) {
    std::string err;
    int status = RunUnprivileged(p, c.command, &err);
    if (status == -1) GTEST_SKIP() << "cannot run a child without root's rights";
    EXPECT_EQ(status, c.status) << c.command;
    // Only the start is compared, because the batch files add messages of their own after this
    // one.
    EXPECT_EQ(err.rfind("Access denied - C:\\T\\LOCKED\n", 0), 0u) << c.command << ": " << err;
    std::vector<std::string> lines = ReadLines(p.c("out.dir"));
    std::vector<std::string> headers;
    for (const std::string& line : lines)
      if (line.rfind(" Directory of ", 0) == 0) headers.push_back(line);
    EXPECT_EQ(headers, (std::vector<std::string>{" Directory of C:\\T", " Directory of C:\\T\\OPEN"}))
        << c.command;
    // The unreadable directory keeps its row in its parent and only its own block is absent. The
    // rows of T come first, then seen.txt from OPEN.
    EXPECT_EQ(RowNames(lines), (std::vector<std::string>{"locked", "open", "z.txt", "seen.txt"}))
        << c.command;
  }
  // Asked to list the unreadable directory itself, there is nothing to list.
  std::string err;
  // Here the unreadable directory is the one asked for, so the status is failed and not merely
  // unreadable.
  EXPECT_EQ(RunUnprivileged(p, "dir c:\\t\\locked\\*.* /s > c:\\out.dir", &err), kExitFailed);
  EXPECT_EQ(err, "Access denied - C:\\T\\LOCKED\n");
  chmod(p.c("t/locked").c_str(), 0755);
}

TEST(Interpreter, AFolderThatCanBeReadButNotSearchedIsNamedOnce) {
  TempPrefix p;
  p.File("t/noexec/inner.txt", "i");
  p.File("t/noexec/sub/deeper.txt", "d");
  p.File("t/z.txt", "z");
  // With read but no search permission the names inside can be listed, but looking at an entry
  // fails. Both inner.txt and sub fail that way, yet one message for the directory is expected.
  ASSERT_EQ(chmod(p.c("t/noexec").c_str(), 0644), 0);  // names readable, entries not
  std::string err;
  int status = RunUnprivileged(p, "dir c:\\t\\*.* /s > c:\\out.dir", &err);
  // Restored before the skip below, which leaves the test at once.
  chmod(p.c("t/noexec").c_str(), 0755);
  if (status == -1) GTEST_SKIP() << "cannot run a child without root's rights";
  EXPECT_EQ(status, kExitUnreadable);
  EXPECT_EQ(err, "Access denied - C:\\T\\NOEXEC\n");
  std::vector<std::string> names = RowNames(ReadLines(p.c("out.dir")));
  EXPECT_NE(std::find(names.begin(), names.end(), "z.txt"), names.end());
  // deeper.txt lies beyond a directory that cannot be searched, so it must not appear, while its
  // neighbour z.txt is still listed.
  EXPECT_EQ(std::find(names.begin(), names.end(), "deeper.txt"), names.end());
}

}  // namespace
}  // namespace tabulon
