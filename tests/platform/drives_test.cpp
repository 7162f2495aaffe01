#include "platform/drives.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/prefix.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

TEST(Drives, NewPrefixHasItsDrivesAndLinks) {
  TempPrefix p;
  EXPECT_EQ(p.drives().Letters(), (std::vector<char>{'c', 'h', 'z'}));
  EXPECT_EQ(p.drives().Target('c'), "../drive_c");
  EXPECT_TRUE(testing::FileExists(p.c("command.com")));
  EXPECT_TRUE(testing::FileExists(p.c("viewers/excel.exe")));
  EXPECT_TRUE(testing::FileExists(p.c("viewers/1-2-3.exe")));
  EXPECT_FALSE(p.drives().Root('q').ok());
}

TEST(Drives, DosToHostTable) {
  TempPrefix p;
  p.File("Program Files/Tools/Read Me.txt");
  p.File("Reports 1996/a.txt");
  p.File("Reports 1997/b.txt");
  p.File("old docs 1/c.txt");
  const std::string c = p.c();
  struct Case {
    const char* dos;
    std::string host;
  };
  // Numbered names depend on what else is in the folder: "Reports 1996" and "Reports 1997" both
  // shorten to REPORT, so in byte order the second is REPORT~2. ".." at the root of a drive stays
  // at the root. A last name that matches no entry is kept as typed, so the path of a file yet to
  // be made can be translated.
  const Case cases[] = {
      {"c:\\", c},
      {"C:\\", c},
      {"c:\\Program Files\\Tools\\Read Me.txt", c + "/Program Files/Tools/Read Me.txt"},
      {"c:\\program files\\TOOLS", c + "/Program Files/Tools"},
      {"C:\\PROGRA~1\\TOOLS\\README~1.TXT", c + "/Program Files/Tools/Read Me.txt"},
      {"c:\\progra~1\\tools\\", c + "/Program Files/Tools"},
      {"c:\\report~2\\b.txt", c + "/Reports 1997/b.txt"},
      {"c:\\olddoc~1\\c.txt", c + "/old docs 1/c.txt"},
      {"c:\\Program Files\\..\\Reports 1996\\.\\a.txt", c + "/Reports 1996/a.txt"},
      {"c:\\..\\..\\tabulon0.dir", c + "/tabulon0.dir"},
      {"c:\\new file.txt", c + "/new file.txt"},
  };
  for (const Case& cs : cases) {
    Result<std::string> host = p.drives().ToHost(cs.dos);
    ASSERT_TRUE(host.ok()) << cs.dos << ": " << host.message();
    EXPECT_EQ(host.value(), cs.host) << cs.dos;
  }
  // A name with its blanks squeezed out names nothing: only long and short names do.
  for (const char* bad : {"q:\\x", "c:\\missing\\x.txt", "", "c", "c:\\a/b\\c",
                          "c:\\olddocs1\\c.txt"}) {
    // The squeezed name "olddocs1" stands before the last name on purpose: as the last one it
    // would pass for a new file.
    EXPECT_FALSE(p.drives().ToHost(bad).ok()) << bad;
  }
  // A host path too long to open says so by its error number.
  const std::string too_long = "c:\\" + std::string(PATH_MAX, 'x');
  // The last name alone takes PATH_MAX bytes, so the host path is over the limit whatever root
  // goes before it.
  Result<std::string> host = p.drives().ToHost(too_long);
  ASSERT_FALSE(host.ok());
  EXPECT_EQ(host.status().error(), ENAMETOOLONG) << host.message();
  // rfind from position 0 can match only at the start, so the text after the bracket is left open.
  EXPECT_EQ(host.message().rfind("path too long: " + too_long + " (", 0), 0u) << host.message();
}

TEST(Drives, ExactNameBeatsCaseInsensitiveMatch) {
  TempPrefix p;
  // Needs a file system that tells capitals apart; elsewhere the second file would overwrite the
  // first.
  p.File("readme.txt", "lower");
  p.File("README.TXT", "upper");
  EXPECT_EQ(p.drives().ToHost("c:\\README.TXT").value(), p.c("README.TXT"));
  EXPECT_EQ(p.drives().ToHost("c:\\Readme.Txt").value(), p.c("README.TXT"));  // first in byte order
  // Case twins are both numbered, in byte order.
  EXPECT_EQ(p.drives().ToHost("c:\\README~1.TXT").value(), p.c("README.TXT"));
  EXPECT_EQ(p.drives().ToHost("c:\\readme~2.txt").value(), p.c("readme.txt"));
}

TEST(Drives, FindComponentNamesOneEntryOrNone) {
  TempPrefix p;
  p.File("Read Me.txt");
  struct Case {
    const char* component;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"Read Me.txt", "Read Me.txt"},  {"READ ME.TXT", "Read Me.txt"},
      {"readme~1.txt", "Read Me.txt"}, {"readme~2.txt", std::nullopt},
      {"missing.txt", std::nullopt},   {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FindComponent(p.c(), c.component), c.found) << c.component;
  // A folder that cannot be listed gives no match, the same answer as a missing name.
  EXPECT_EQ(FindComponent(p.c("no such folder"), "x"), std::nullopt);
}

TEST(Drives, HostToDos) {
  TempPrefix p;
  p.File("Program Files/Tools/x.exe");
  // Drives H and Z hold this folder too, but by a shorter root, so C names it.
  EXPECT_EQ(p.drives().ToDos(p.c("Program Files/Tools")).value(), "c:\\Program Files\\Tools");
  EXPECT_EQ(p.drives().ToDos(p.c()).value(), "c:\\");
  EXPECT_EQ(p.drives().ToDos(p.c("not yet there.txt")).value(), "c:\\not yet there.txt");
  // Outside drive C the longest other root wins; here drives H and Z both are
  // the temporary root, and of equal roots the first letter, h, wins.
  EXPECT_EQ(p.drives().ToDos(p.root()).value(), "h:\\");
}

TEST(Drives, ExistingPrefixOnlyGetsCommandComRepointed) {
  TempPrefix p;
  std::string link = p.c("command.com");
  ASSERT_EQ(unlink(link.c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/interpreter", link.c_str()), 0);
  std::string viewer = p.c("viewers/excel.exe");
  ASSERT_EQ(unlink(viewer.c_str()), 0);
  PrefixTools tools;
  tools.interpreter = "/bin/true";
  // An existing program, so that a viewer link made anew would be found by the last check.
  tools.viewer = "/bin/true";
  ASSERT_TRUE(EnsurePrefix(p.prefix(), tools).ok());
  // readlink adds no terminating zero; the zeroed buffer, read one byte short, supplies it.
  char buf[256] = {};
  ASSERT_GT(readlink(link.c_str(), buf, sizeof buf - 1), 0);
  EXPECT_STREQ(buf, "/bin/true");
  EXPECT_FALSE(testing::FileExists(viewer));
}

}  // namespace
}  // namespace tabulon
