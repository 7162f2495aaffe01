// Where a `dir` starts: exactly the directory the program checked, or a
// failure; a path through a folder that can be searched but not read; a
// folder that opens but cannot be read.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/exit_status.h"
#include "interpreter/interpreter.h"
#include "platform/directory.h"
#include "platform/directory_identity.h"
#include "support/temp_prefix.h"
#include "support/without_override.h"

namespace tabulon {
namespace {

using testing::ReadLines;
using testing::TempPrefix;

struct DirRun {
  int status = 0;
  std::string err;
  std::vector<std::string> headers;  // the " Directory of " lines, without that
};

DirRun Dir(const TempPrefix& p, const std::string& args) {
  std::ostringstream err;
  Interpreter interpreter(p.drives(), err);
  unlink(p.c("out.dir").c_str());
  DirRun run;
  run.status = interpreter.RunCommand("dir " + args + " > c:\\out.dir");
  run.err = err.str();
  for (const std::string& line : ReadLines(p.c("out.dir")))
    if (line.rfind(" Directory of ", 0) == 0) run.headers.push_back(line.substr(14));
  return run;
}

std::string IdentityOfPath(const std::string& path) {
  struct stat st;
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return IdentityText(IdentityOf(st));
}

TEST(DirStart, ListsTheDirectoryTheProgramCheckedOrFails) {
  TempPrefix p;
  p.File("years/Reports 1996/wrong.txt");
  p.File("years/Reports 1997/right.txt");  // REPORT~2 beside Reports 1996
  const std::string chosen = IdentityOfPath(p.c("years/Reports 1997"));
  const std::string changed = "The directory changed while it was being listed - ";
  struct Case {
    const char* expect;  // TABULON_EXPECT_DIR, or nullptr for none
    std::string dir;
    int status;
    std::string err;  // the last line on standard error, or "" for none
  };
  const Case cases[] = {
      {chosen.c_str(), "c:\\years\\report~2\\", kExitDone, ""},
      {chosen.c_str(), "c:\\years\\report~1\\", kExitFailed, changed + "c:\\years\\report~1"},
      {chosen.c_str(), "c:\\years\\report~3\\", kExitFailed, changed + "c:\\years\\report~3"},
      {chosen.c_str(), "c:\\years\\", kExitFailed, changed + "c:\\years"},
      {"12", "c:\\years\\report~2\\", kExitFailed, "Invalid TABULON_EXPECT_DIR - 12"},
      {"1:2:3", "c:\\years\\report~2\\", kExitFailed, "Invalid TABULON_EXPECT_DIR - 1:2:3"},
      {nullptr, "c:\\years\\report~1\\", kExitDone, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.expect ? c.expect : "(none)") + " " + c.dir);
    if (c.expect)
      setenv(kExpectDirVariable, c.expect, 1);
    else
      unsetenv(kExpectDirVariable);
    DirRun run = Dir(p, c.dir + "*.*");
    unsetenv(kExpectDirVariable);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err, c.err + "\n");
      EXPECT_TRUE(run.headers.empty());  // nothing listed
    }
  }
}

ino_t g_guarded = 0;

// getdents64, failing with EACCES on the directory whose inode is g_guarded.
ssize_t GuardedRead(int fd, void* buffer, size_t size) {
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_ino == g_guarded) {
    errno = EACCES;
    return -1;
  }
  return getdents64(fd, buffer, size);
}

TEST(DirStart, AFolderThatOpensButCannotBeReadIsUnreadableNotAFailure) {
  TempPrefix p;
  p.File("tree/a.txt");
  p.File("tree/guarded/hidden.txt");
  p.File("tree/later/b.txt");
  struct stat st;
  ASSERT_EQ(stat(p.c("tree/guarded").c_str(), &st), 0);
  g_guarded = st.st_ino;
  SetReadEntriesForTesting(&GuardedRead);
  DirRun run = Dir(p, "c:\\tree\\*.* /s");
  SetReadEntriesForTesting(nullptr);
  EXPECT_EQ(run.status, kExitUnreadable) << run.err;
  EXPECT_EQ(run.err, "Access denied - C:\\TREE\\GUARDED\n");
  EXPECT_EQ(run.headers, (std::vector<std::string>{"C:\\TREE", "C:\\TREE\\LATER"}));
}

TEST(DirStart, PathsThroughAFolderThatCanBeSearchedButNotRead) {
  TempPrefix p;
  p.File("home/ann/public_html/index.htm");
  p.File("home/ann/www/page.htm");
  p.File("home/ann/Notes/n.txt");
  ASSERT_EQ(chmod(p.c("home/ann").c_str(), 0111), 0);
  std::optional<std::string> said = testing::RunWithoutOverride([&] {
    std::string out;
    for (const char* dir :
         {"c:\\home\\ann\\public_html\\", "c:\\home\\ann\\www\\", "c:\\home\\ann\\Notes\\",
          "c:\\home\\ann\\notes\\", "c:\\home\\ann\\public~1\\"}) {
      DirRun run = Dir(p, std::string(dir) + "*.*");
      out += std::string(dir) + " " + std::to_string(run.status) + " " +
             (run.headers.empty() ? "-" : run.headers[0]) + " " + run.err;
    }
    return out;
  });
  chmod(p.c("home/ann").c_str(), 0755);
  if (!said) GTEST_SKIP() << "file permissions cannot be enforced here";
  // The exact name opens the folder; a short name or other capitals would
  // need the names of the folder, which cannot be read: that is the reason
  // given, never "Path not found".
  EXPECT_EQ(*said,
            "c:\\home\\ann\\public_html\\ 0 C:\\HOME\\ANN\\public_html "
            "c:\\home\\ann\\www\\ 0 C:\\HOME\\ANN\\WWW "
            "c:\\home\\ann\\Notes\\ 0 C:\\HOME\\ANN\\NOTES "
            "c:\\home\\ann\\notes\\ 1 - Access denied - C:\\HOME\\ANN\\notes\n"
            "c:\\home\\ann\\public~1\\ 1 - Access denied - C:\\HOME\\ANN\\public~1\n");
}

// A full disk, as a file size limit makes it: the listing cannot be written
// whole, and the run says so.
TEST(DirOutput, AListingThatCannotBeWrittenWholeFails) {
  TempPrefix p;
  for (int i = 0; i < 50; ++i) p.File("tree/file number " + std::to_string(i) + ".txt");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ostringstream err;
    Interpreter interpreter(p.drives(), err);
    const int status = interpreter.RunCommand("dir c:\\tree\\*.* /s > c:\\out.dir");
    const std::string said = std::to_string(status) + " " + err.str();
    (void)!write(fds[1], said.data(), said.size());
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(fds[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(said, "1 cannot write " + p.c("out.dir") + ": File too large\n");
}

}  // namespace
}  // namespace tabulon
