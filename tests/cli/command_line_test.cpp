// The command line, through the real program: the same inventory and
// messages as the windows, without any window.
#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <fstream>

#include "platform/prefix.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadFile;
using testing::TempPrefix;

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the program with `args` (each quoted for the test's shell) on the
// prefix `prefix` (by default that of `p`), started through `launcher` (such
// as "strace ...") when given.
Outcome Tabulon(const TempPrefix& p, const std::string& args, const std::string& prefix = "",
                const std::string& launcher = "") {
  const std::string out = p.root() + "/cli.out", err = p.root() + "/cli.err";
  const std::string command = "TABULON_PREFIX='" + (prefix.empty() ? p.prefix() : prefix) + "' " +
                              launcher + " '" TABULON_TEST_BIN_DIR "/tabulon' " + args + " >'" +
                              out + "' 2>'" + err + "' </dev/null";
  Outcome o;
  int raw = std::system(command.c_str());
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = ReadFile(out);
  o.err = ReadFile(err);
  return o;
}

TEST(CommandLine, ParsesOptionsAndRefusesWhatItDoesNotKnow) {
  using A = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    A action;
    std::string directory, output;
  };
  const Case cases[] = {
      {{}, A::kWindows, "", ""},
      {{"--help"}, A::kHelp, "", ""},
      {{"docs", "-h"}, A::kHelp, "docs", ""},
      {{"--version"}, A::kVersion, "", ""},
      {{"docs"}, A::kInventory, "docs", ""},
      {{"docs", "--output", "out"}, A::kInventory, "docs", "out"},
      {{"-o", "out", "z:\\docs\\"}, A::kInventory, "z:\\docs\\", "out"},
      {{"--output=out", "--", "-odd name"}, A::kInventory, "-odd name", "out"},
      {{"--frobnicate"}, A::kUsageError, "", ""},
      {{"docs", "more"}, A::kUsageError, "docs", ""},
      {{"docs", "--output"}, A::kUsageError, "docs", ""},
      {{"--output", "out"}, A::kUsageError, "", "out"},
      {{"docs", "--output="}, A::kUsageError, "docs", ""},
      {{"docs", "-o", ""}, A::kUsageError, "docs", ""},
      {{"--output", "", "docs"}, A::kUsageError, "", ""},
  };
  for (const Case& c : cases) {
    CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << (c.args.empty() ? "" : c.args[0]);
    if (c.action == A::kUsageError) {
      EXPECT_FALSE(line.error.empty());
      continue;
    }
    EXPECT_EQ(line.directory, c.directory);
    EXPECT_EQ(line.output, c.output);
  }
}

TEST(CommandLine, InventoryFromATerminalWithoutWindows) {
  TempPrefix p;
  p.File("docs/letter.txt", "dear");
  p.File("docs/Web Pages/page.htm", "<p>");
  const std::string reports = p.c("Program Files/Tabulon/");

  Outcome host = Tabulon(p, "'" + p.c("docs") + "'");
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(host.out, reports + "FILE_DAT.txt\n" + reports + "FILE_DAT.html\n");
  EXPECT_EQ(host.err, "");  // not a terminal: no live count
  const std::string text = ReadFile(reports + "FILE_DAT.txt");
  const std::string html = ReadFile(reports + "FILE_DAT.html");
  EXPECT_NE(text.find("\tletter.txt\t"), std::string::npos);

  // The same folder as a DOS path gives the same reports.
  Outcome dos = Tabulon(p, "'c:\\docs'");
  ASSERT_EQ(dos.status, 0) << dos.err;
  EXPECT_EQ(ReadFile(reports + "FILE_DAT.txt"), text);
  EXPECT_EQ(ReadFile(reports + "FILE_DAT.html"), html);

  // On a terminal the entries are counted on standard error as they are listed.
  const std::string typescript = p.root() + "/typescript";
  const std::string command = "script -qec \"TABULON_PREFIX='" + p.prefix() + "' '" TABULON_TEST_BIN_DIR
                              "/tabulon' '" + p.c("docs") + "' >/dev/null\" '" + typescript + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_NE(ReadFile(typescript).find("3 entries listed"), std::string::npos) << ReadFile(typescript);

  // --output puts them elsewhere.
  p.Dir("elsewhere");
  Outcome moved = Tabulon(p, "'" + p.c("docs") + "' --output '" + p.c("elsewhere") + "'");
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(ReadFile(p.c("elsewhere/FILE_DAT.txt")), text);
}

TEST(CommandLine, FailuresAndUsageErrors) {
  TempPrefix p;
  p.File("docs/letter.txt");
  p.File("a file", "x");
  struct Case {
    std::string args;
    int status;
    std::string err_part;
  };
  const Case cases[] = {
      {"'" + p.c("missing") + "'", 1, "The inventory could not be completed: The directory"},
      {"'" + p.c("missing") + "'", 1, "does not exist"},
      {"'" + p.c("docs") + "' --output '" + p.c("a file") + "'", 1, "is not a directory"},
      {"'" + p.c("docs") + "' --output '" + p.c("nowhere") + "'", 1, "does not exist"},
      {"--frobnicate", 2, "tabulon: unknown option --frobnicate\nusage: tabulon"},
      {"''", 2, "tabulon: an empty directory name\nusage: tabulon"},
      {"'" + p.c("docs") + "' --output=", 2, "tabulon: option --output= needs a directory"},
      {"'" + p.c("docs") + "' -o ''", 2, "tabulon: option -o needs a directory"},
      {"z:", 1, "z: is not a full DOS path"},
  };
  for (const Case& c : cases) {
    Outcome o = Tabulon(p, c.args);
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.err_part), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_EQ(o.out, "");
  }
  Outcome help = Tabulon(p, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: tabulon", 0), 0u) << help.out;
  Outcome version = Tabulon(p, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("tabulon ", 0), 0u);
}

TEST(CommandLine, TheProgramDirectoryIsMadeInFreshAndOldPrefixes) {
  TempPrefix p;  // made by EnsurePrefix: a fresh prefix
  struct stat st;
  EXPECT_EQ(stat(p.c("Program Files/Tabulon").c_str(), &st), 0);
  // A prefix from an earlier version had no program directory.
  ASSERT_EQ(rmdir(p.c("Program Files/Tabulon").c_str()), 0);
  ASSERT_EQ(rmdir(p.c("Program Files").c_str()), 0);
  PrefixTools tools;
  tools.interpreter = tools.viewer = "/bin/true";
  ASSERT_TRUE(EnsurePrefix(p.prefix(), tools).ok());
  EXPECT_EQ(stat(p.c("Program Files/Tabulon").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(CommandLine, AnEmptyPrefixDirectoryIsSetUpLikeANewOne) {
  TempPrefix p;
  const std::string empty = p.root() + "/empty prefix";  // as made by mktemp -d
  ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
  // Its own drive C, which the program makes: a path through the busy /tmp
  // could meet a sibling taking a short name meanwhile.
  Outcome o = Tabulon(p, "'c:\\'", empty);
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string reports = empty + "/drive_c/Program Files/Tabulon/";
  EXPECT_EQ(o.out, reports + "FILE_DAT.txt\n" + reports + "FILE_DAT.html\n");
  EXPECT_NE(ReadFile(reports + "FILE_DAT.txt").find("\tcommand.com\t"), std::string::npos);
  struct stat st;
  for (const char* made :
       {"/dosdevices/c:", "/dosdevices/z:", "/drive_c/command.com", "/drive_c/viewers/excel.exe"})
    EXPECT_EQ(lstat((empty + made).c_str(), &st), 0) << made;

  // A directory that holds something else is not taken for a prefix.
  const std::string other = p.root() + "/other";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  p.File("../../other/notes.txt");
  o = Tabulon(p, "'c:\\'", other);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("holds other files but no dosdevices/ directory"), std::string::npos)
      << o.err;
  EXPECT_NE(lstat((other + "/dosdevices").c_str(), &st), 0);
}

TEST(CommandLine, AKillAtAnyWriteOrRenameLeavesAWholePairAfterTheNextStart) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  TempPrefix p;
  p.File("docs/a.txt", "one");
  const std::string reports = p.c("Program Files/Tabulon/");
  const std::string docs = "'" + p.c("docs") + "'";
  ASSERT_EQ(Tabulon(p, docs).status, 0);
  const std::string old_text = ReadFile(reports + "FILE_DAT.txt");
  const std::string old_html = ReadFile(reports + "FILE_DAT.html");
  p.File("docs/b.txt", "two");
  ASSERT_EQ(Tabulon(p, docs).status, 0);
  const std::string new_text = ReadFile(reports + "FILE_DAT.txt");
  const std::string new_html = ReadFile(reports + "FILE_DAT.html");
  ASSERT_NE(old_text, new_text);

  int kills = 0;
  for (const char* call :
       {"write", "rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat"}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(call) + " number " + std::to_string(n));
      // The earlier pair, then a run that the n-th such call kills.
      std::ofstream(reports + "FILE_DAT.txt", std::ios::binary) << old_text;
      std::ofstream(reports + "FILE_DAT.html", std::ios::binary) << old_html;
      // LeakSanitizer cannot run under a tracer, so a sanitizer build leaves it out here.
      const std::string strace =
          std::string("ASAN_OPTIONS=detect_leaks=0 strace -qq -o /dev/null -e trace=?") + call +
              " -e inject=?" + call + ":signal=KILL:when=" + std::to_string(n);
      Outcome o = Tabulon(p, docs, "", strace);
      if (o.status == 0) break;  // ran to its end: no n-th call
      ASSERT_EQ(o.status, 128 + SIGKILL) << o.err;
      ++kills;
      // The next start, whatever it is asked for, repairs the pair first.
      EXPECT_EQ(Tabulon(p, "'" + p.c("missing") + "'").status, 1);
      const std::string text = ReadFile(reports + "FILE_DAT.txt");
      const std::string html = ReadFile(reports + "FILE_DAT.html");
      EXPECT_TRUE((text == old_text && html == old_html) || (text == new_text && html == new_html))
          << text << "\n"
          << html;
      for (const char* left : {"FILE_DAT.txt.partial", "FILE_DAT.html.partial",
                               "FILE_DAT.txt.earlier", "FILE_DAT.txt.commit"})
        EXPECT_FALSE(testing::FileExists(reports + left)) << left;
      ASSERT_LT(n, 500);
    }
  }
  EXPECT_GT(kills, 5);
}

}  // namespace
}  // namespace tabulon
