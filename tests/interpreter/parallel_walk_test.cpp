// A tree walked by several threads gives the listing, the failures and the
// exit status of the walk on one thread, byte for byte.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "interpreter/dir_command.h"
#include "interpreter/exit_status.h"
#include "platform/text_file.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::TempPrefix;

// What one `dir /s` run gave.
struct Listed {
  int status = -1;
  std::string listing;
  std::string err;
};

// Lists `pattern` with `threads` threads into `out` on drive C, in a child
// process that permissions hold back (as nobody when the tests run as
// root), so that locked folders are failures.
Listed ListWith(const TempPrefix& p, const std::string& pattern, unsigned threads,
                const std::string& out = "out.dir") {
  for (const std::string& dir : {p.root(), p.prefix(), p.prefix() + "/dosdevices"})
    chmod(dir.c_str(), 0755);
  chmod(p.c().c_str(), 0777);
  const std::string out_file = p.c(out), err_file = p.c("err.txt");
  unlink(out_file.c_str());
  unlink(err_file.c_str());
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(125);
    FileWriter out;
    if (!out.Create(out_file).ok()) _exit(126);
    DirOptions options;
    options.recursive = true;
    options.threads = threads;
    std::ostringstream err;
    int status = RunDir(p.drives(), pattern, options, out, err);
    if (!out.Close().ok()) _exit(127);
    std::ofstream(err_file) << err.str();
    _exit(status);
  }
  Listed run;
  int wait_status = 0;
  if (pid < 0 || waitpid(pid, &wait_status, 0) != pid || !WIFEXITED(wait_status) ||
      WEXITSTATUS(wait_status) >= 125) {
    ADD_FAILURE() << "the child listing " << pattern << " did not end normally";
    return run;
  }
  run.status = WEXITSTATUS(wait_status);
  run.listing = testing::ReadFile(out_file);
  run.err = testing::ReadFile(err_file);
  return run;
}

// Ten sections of five reports each, with names that need numbered short
// names, case twins, links, a match only in the very last folder, and two
// locked folders far apart.
void MakeTree(const TempPrefix& p) {
  for (int s = 0; s < 10; ++s) {
    const std::string section = "t/Section " + std::to_string(s) + "/";
    for (int r = 0; r < 5; ++r) {
      const std::string report = section + "Report " + std::to_string(r) + "/";
      p.File(report + "a.txt", "a");
      p.File(report + "Long file name " + std::to_string(r) + ".txt", std::string(r * 100, 'x'));
      p.File(report + "Long file name " + std::to_string(r + 1) + ".txt", "y");
      p.File(report + "data.dat", "d");
      if (r == 2) p.File(report + "Deep/deeper/x.txt", "x");
    }
    p.File(section + "CASE.txt", "c");
    p.File(section + "case.TXT", "cc");
  }
  p.File("t/Section 9/Report 4/last.zzz", "z");
  p.File("t/Section 3/locked/secret.txt", "s");
  p.File("t/Section 7/Report 1/shut/secret.txt", "s");
  ASSERT_EQ(symlink("../Section 1", p.c("t/Section 5/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("t/Section 6/broken.txt").c_str()), 0);
  ASSERT_EQ(chmod(p.c("t/Section 3/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(p.c("t/Section 7/Report 1/shut").c_str(), 0), 0);
}

TEST(ParallelWalk, EveryNumberOfThreadsGivesTheListingOfOne) {
  TempPrefix p;
  MakeTree(p);
  struct Case {
    const char* pattern;
    int status;
    int failures;  // lines on standard error
  };
  const Case cases[] = {
      {"c:\\t\\*.*", kExitUnreadable, 2},
      {"c:\\t\\*.txt", kExitUnreadable, 2},
      // The only match comes last: the volume lines come with it.
      {"c:\\t\\*.zzz", kExitUnreadable, 2},
      // Long names and short names alike.
      {"c:\\t\\long*.*", kExitUnreadable, 2},
      {"c:\\t\\LONGFI~2.TXT", kExitUnreadable, 2},
      {"c:\\t\\nothing.qq", kExitUnreadable, 3},
      {"c:\\t\\section 3\\*.*", kExitUnreadable, 1},
  };
  for (const Case& c : cases) {
    const Listed one = ListWith(p, c.pattern, 1);
    EXPECT_EQ(one.status, c.status) << c.pattern;
    EXPECT_EQ(std::count(one.err.begin(), one.err.end(), '\n'), c.failures)
        << c.pattern << "\n" << one.err;
    for (unsigned threads : {2u, 4u}) {
      const Listed many = ListWith(p, c.pattern, threads);
      EXPECT_EQ(many.status, one.status) << c.pattern << " on " << threads;
      EXPECT_EQ(many.err, one.err) << c.pattern << " on " << threads;
      EXPECT_TRUE(many.listing == one.listing) << c.pattern << " on " << threads
                                               << " threads lists otherwise";
    }
  }
  // A listing written inside the tree it lists shows itself as big as it
  // was when its row was written, however many threads walk.
  ASSERT_EQ(chmod(p.c("t/Section 8").c_str(), 0777), 0);
  const Listed inside_one = ListWith(p, "c:\\t\\*.*", 1, "t/Section 8/out.dir");
  EXPECT_NE(inside_one.listing.find("out.dir"), std::string::npos);
  for (unsigned threads : {2u, 4u})
    EXPECT_TRUE(ListWith(p, "c:\\t\\*.*", threads, "t/Section 8/out.dir").listing ==
                inside_one.listing)
        << threads << " threads list the listing inside the tree otherwise";
  ASSERT_EQ(unlink(p.c("t/Section 8/out.dir").c_str()), 0);

  const Listed all = ListWith(p, "c:\\t\\*.*", 4);
  EXPECT_NE(all.err.find("Access denied - C:\\T\\SECTIO~4\\LOCKED\n"), std::string::npos) << all.err;
  EXPECT_NE(all.listing.find(" Directory of C:\\T\\SECTIO~1\\REPORT~3\\DEEP\\DEEPER\r\n"),
            std::string::npos);
  EXPECT_EQ(all.listing.find(" Volume in drive C has no label\r\n"), 0u);
}

TEST(ParallelWalk, AFolderTooLargeToWaitForItsOrderListsAsOnOneThread) {
  // Thousands of entries, so that their stat calls start before the short
  // names and the order are known: sizes that tell the entries apart,
  // names numbered in one group, case twins, a plain name holding "~",
  // folders, links, and a folder that can be read but not searched.
  TempPrefix p;
  for (int i = 0; i < 3000; ++i)
    p.File("big/Backup copy " + std::to_string(i * 7919 % 3000) + ".txt",
           std::string(static_cast<size_t>(i % 97), 'b'));
  for (int i = 0; i < 1500; ++i) p.File("big/f" + std::to_string(i) + ".dat", std::string(i % 13, 'f'));
  p.File("big/README.TXT", "1");
  p.File("big/readme.txt", "22");
  p.File("big/BACKUP~2.TXT", "333");
  for (int i = 0; i < 20; ++i) p.File("big/Folder " + std::to_string(i) + "/in.txt", "i");
  ASSERT_EQ(symlink("Folder 3", p.c("big/link to folder").c_str()), 0);
  ASSERT_EQ(symlink("f7.dat", p.c("big/link.dat").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("big/broken.txt").c_str()), 0);
  for (int i = 0; i < 5000; ++i) p.File("big/Shut/s" + std::to_string(i), "s");
  ASSERT_EQ(chmod(p.c("big/Shut").c_str(), 0444), 0);

  const Listed one = ListWith(p, "c:\\big\\*.*", 1);
  EXPECT_EQ(one.status, kExitUnreadable);
  EXPECT_EQ(one.err, "Access denied - C:\\BIG\\SHUT\n");
  EXPECT_NE(one.listing.find("BACKUP~1 TXT"), std::string::npos);
  EXPECT_NE(one.listing.find("BACKUP~3 TXT"), std::string::npos);
  for (unsigned threads : {2u, 4u}) {
    const Listed many = ListWith(p, "c:\\big\\*.*", threads);
    EXPECT_EQ(many.status, one.status) << threads;
    EXPECT_EQ(many.err, one.err) << threads;
    EXPECT_TRUE(many.listing == one.listing) << threads << " threads list otherwise";
  }

  // A listing written into that folder, after hundreds of kilobytes of its
  // rows, shows itself as big as one thread does, run after run.
  ASSERT_EQ(chmod(p.c("big").c_str(), 0777), 0);
  const Listed inside_one = ListWith(p, "c:\\big\\*.*", 1, "big/zz out.dir");
  ASSERT_NE(inside_one.listing.find("zz out.dir"), std::string::npos);
  // (Whether the helpers reach that row first is a matter of timing, so
  // the comparison runs a dozen times.)
  for (int round = 0; round < 6; ++round)
    for (unsigned threads : {2u, 4u})
      EXPECT_TRUE(ListWith(p, "c:\\big\\*.*", threads, "big/zz out.dir").listing ==
                  inside_one.listing)
          << threads << " threads list the listing inside the folder otherwise";
}

}  // namespace
}  // namespace tabulon
