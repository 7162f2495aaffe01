// The command line, through the real program: the same inventory and
// messages as the windows, without any window.
#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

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
// prefix of `p`.
Outcome Tabulon(const TempPrefix& p, const std::string& args) {
  const std::string out = p.root() + "/cli.out", err = p.root() + "/cli.err";
  const std::string command = "TABULON_PREFIX='" + p.prefix() + "' '" TABULON_TEST_BIN_DIR
                              "/tabulon' " + args + " >'" + out + "' 2>'" + err + "' </dev/null";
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

}  // namespace
}  // namespace tabulon
