#include "platform/dos_dirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "platform/drives.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

// In a TempPrefix drive C is drive_c/, and drives H and Z are both the
// temporary directory that holds the prefix.
TEST(DosDirs, CanonicalKeepsTheDriveBeingBrowsed) {
  TempPrefix p;
  p.Dir("Program Files/Tools");
  p.Dir("work");
  p.Dir("a\\b");
  ASSERT_EQ(mkdir((p.root() + "/outside").c_str(), 0755), 0);
  ASSERT_EQ(symlink((p.root() + "/outside").c_str(), p.c("elsewhere").c_str()), 0);
  struct Case {
    char letter;
    std::string host;
    std::string dos;
  };
  const Case cases[] = {
      {'c', p.c(), "c:\\"},
      {'c', p.c("Program Files/Tools"), "c:\\Program Files\\Tools"},
      {'c', p.c("Program Files/Tools/../Tools/"), "c:\\Program Files\\Tools"},
      {'z', p.root(), "z:\\"},
      // DriveMap::ToDos names this folder "c:\work", by the drive whose root
      // is the longest that holds it.
      {'z', p.c("work"), "z:\\prefix\\drive_c\\work"},
      // A link leading off drive C: the folder it reaches, as ToDos names it.
      {'c', p.c("elsewhere"), "h:\\outside"},
  };
  for (const Case& cs : cases) {
    Result<std::string> dos = Canonical(p.drives(), cs.letter, cs.host);
    ASSERT_TRUE(dos.ok()) << cs.host << ": " << dos.message();
    EXPECT_EQ(dos.value(), cs.dos) << cs.host;
  }
  EXPECT_EQ(p.drives().ToDos(p.c("work")).value(), "c:\\work");
  // A name holding a backslash goes by its short name, which reads back as
  // this very folder.
  Result<std::string> odd = Canonical(p.drives(), 'c', p.c("a\\b"));
  ASSERT_TRUE(odd.ok()) << odd.message();
  EXPECT_EQ(odd.value().find('\\', 3), std::string::npos) << odd.value();
  Result<std::string> back = p.drives().ToHost(odd.value());
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(back.value(), p.c("a\\b"));
  EXPECT_FALSE(Canonical(p.drives(), 'c', p.c("missing")).ok());
  EXPECT_FALSE(Canonical(p.drives(), 'q', p.c()).ok());
}

TEST(DosDirs, IsDirectoryFollowsLinks) {
  TempPrefix p;
  p.Dir("folder");
  p.File("file.txt");
  ASSERT_EQ(symlink(p.c("folder").c_str(), p.c("to folder").c_str()), 0);
  ASSERT_EQ(symlink(p.c("file.txt").c_str(), p.c("to file").c_str()), 0);
  ASSERT_EQ(symlink(p.c("gone").c_str(), p.c("dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool directory;
  };
  const Case cases[] = {{"folder", true},   {"to folder", true}, {"file.txt", false},
                        {"to file", false}, {"dangling", false}, {"missing", false}};
  for (const Case& cs : cases) EXPECT_EQ(IsDirectory(p.c(cs.name)), cs.directory) << cs.name;
}

TEST(DosDirs, WorkingDirectoryDosHasNoTrailingBackslashButAtARoot) {
  TempPrefix p;
  p.Dir("work/deeper");
  char buf[PATH_MAX];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  const std::string old_cwd = buf;
  struct Case {
    std::string host;
    const char* dos;
  };
  const Case cases[] = {
      {p.c("work/deeper"), "c:\\work\\deeper"},
      {p.c(), "c:\\"},
      {"/", "c:\\"},  // no drive of the prefix holds it
  };
  for (const Case& cs : cases) {
    ASSERT_EQ(chdir(cs.host.c_str()), 0) << cs.host;
    EXPECT_EQ(WorkingDirectoryDos(p.drives()), cs.dos) << cs.host;
  }
  ASSERT_EQ(chdir(old_cwd.c_str()), 0);
}

}  // namespace
}  // namespace tabulon
