// The walk gives the listing, the failures and the exit status of one
// thread, byte for byte, however many directories are read at once and
// however the work is handed out; and its run report shows that the work
// really was handed out.
#include "interpreter/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "interpreter/dir_command.h"
#include "interpreter/exit_status.h"
#include "platform/listing_layout.h"
#include "platform/text_file.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::OpenDescriptors;
using testing::TempPrefix;

// How a run reads the tree.
struct Way {
  const char* name;
  unsigned in_flight;
  bool every_step;
  size_t max_open_dirs = 128;
};

const Way kOne = {"one thread", 1, false};
const Way kEight = {"eight", 8, false};
const Way kEveryStepOnEight = {"every step on eight", 8, true};
// Every way that must list as one thread does.
const Way kWays[] = {{"two", 2, false},
                     kEight,
                     {"forty-eight", 48, false},
                     {"every step on one", 1, true},
                     kEveryStepOnEight,
                     // Directories opened again from an ancestor, all the time.
                     {"eight with three descriptors", 8, false, 3}};

// What one `dir /s` run gave.
struct Listed {
  int status = -1;
  std::string listing;
  std::string err;
  std::string closed;  // the output's failure, if any
  WalkReport report;
};

// Reads what child `pid` writes to `fd` until the child closes it, into
// *told. A child that has not finished within two minutes hangs: it is
// killed, and the result is false.
bool ReadFromChild(int fd, pid_t pid, std::string* told) {
  char buffer[4096];
  for (;;) {
    struct pollfd watch = {fd, POLLIN, 0};
    const int ready = poll(&watch, 1, 120000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      kill(pid, SIGKILL);
      return false;
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    told->append(buffer, static_cast<size_t>(n));
  }
}

// Lists `pattern` the way `way` says into `out` on drive C, in a child
// process that permissions hold back (as nobody when the tests run as
// root), so that locked folders are failures. With `file_limit` the
// output fails once it holds that many bytes.
Listed ListWith(const TempPrefix& p, const std::string& pattern, const Way& way,
                const std::string& out = "out.dir", long file_limit = -1) {
  for (const std::string& dir : {p.root(), p.prefix(), p.prefix() + "/dosdevices"})
    chmod(dir.c_str(), 0755);
  chmod(p.c().c_str(), 0777);
  // The output is emptied, not made anew, so that its folder's time stays.
  const std::string out_file = p.c(out);
  // The child tells its report, the output's failure and its standard
  // error through a pipe, which no file size limit cuts short.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(125);
    FileWriter out;
    if (!out.Create(out_file).ok()) _exit(126);
    if (file_limit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl = {static_cast<rlim_t>(file_limit), static_cast<rlim_t>(file_limit)};
      if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(125);
    }
    DirOptions options;
    options.recursive = true;
    options.in_flight = way.in_flight;
    options.hand_out_every_step = way.every_step;
    options.max_open_dirs = way.max_open_dirs;
    WalkReport report;
    options.report = &report;
    std::ostringstream err;
    int status = RunDir(p.drives(), pattern, options, out, err);
    Status closed = out.Close();
    std::ostringstream told;
    told << report.handed_out << " " << report.most_in_flight << " " << report.spilled << " "
         << report.pieces_shared << " " << report.workers << " " << report.sorted_in_runs << "\n"
         << (closed.ok() ? "" : closed.message()) << "\n"
         << err.str();
    FileWriter pipe_out;
    pipe_out.Attach(pipe_fds[1], "pipe");
    pipe_out.Write(told.str());
    if (!pipe_out.Close().ok()) _exit(127);
    _exit(status);
  }
  close(pipe_fds[1]);
  std::string told;
  const bool finished = pid > 0 && ReadFromChild(pipe_fds[0], pid, &told);
  close(pipe_fds[0]);
  Listed run;
  int wait_status = 0;
  if (pid < 0 || waitpid(pid, &wait_status, 0) != pid || !finished || !WIFEXITED(wait_status) ||
      WEXITSTATUS(wait_status) >= 125) {
    ADD_FAILURE() << "the child listing " << pattern << " the way " << way.name
                  << (finished ? " did not end normally" : " never finished");
    return run;
  }
  run.status = WEXITSTATUS(wait_status);
  run.listing = testing::ReadFile(out_file);
  // The output's own row, when it lists itself, shows the minute of the
  // run: the time is left out of the comparison, its size is not.
  const std::string own = out.substr(out.rfind('/') + 1) + "\r\n";
  for (size_t at = run.listing.find(own); at != std::string::npos;
       at = run.listing.find(own, at + 1)) {
    const size_t line = run.listing.rfind('\n', at) + 1;
    if (at - line == kLongNameAt)
      run.listing.replace(line + kDateAt, kDateTimeWidth, kDateTimeWidth, '-');
  }
  std::istringstream in(told);
  in >> run.report.handed_out >> run.report.most_in_flight >> run.report.spilled >>
      run.report.pieces_shared >> run.report.workers >> run.report.sorted_in_runs;
  in.ignore(1);
  std::getline(in, run.closed);
  run.err = told.substr(std::min(told.size(), static_cast<size_t>(in.tellg())));
  return run;
}

// Where two listings part: the first line that differs in each.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t line = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at) + 1;
  return "\n  one: " + a.substr(line, a.find('\n', at) - line) +
         "\n  many: " + b.substr(line, b.find('\n', at) - line);
}

// Runs `pattern` on one thread and every other way, and expects the same
// bytes, failures and status each time; returns the run on one thread.
Listed ExpectSameEveryWay(const TempPrefix& p, const std::string& pattern,
                          const std::string& out = "out.dir", long file_limit = -1) {
  const Listed one = ListWith(p, pattern, kOne, out, file_limit);
  EXPECT_EQ(one.report.handed_out, 0u) << pattern;
  for (const Way& way : kWays) {
    // Scratch files fall under a file size limit too.
    if (file_limit >= 0 && way.every_step) continue;
    const Listed many = ListWith(p, pattern, way, out, file_limit);
    EXPECT_EQ(many.status, one.status) << pattern << ", " << way.name;
    EXPECT_EQ(many.err, one.err) << pattern << ", " << way.name;
    EXPECT_EQ(many.closed, one.closed) << pattern << ", " << way.name;
    EXPECT_TRUE(many.listing == one.listing) << pattern << ", " << way.name << " lists otherwise"
                                             << FirstDifference(one.listing, many.listing);
  }
  return one;
}

// Ten sections of five reports each, with names that need numbered short
// names, case twins, names holding control characters and bytes that are
// not UTF-8, links, a match only in the very last folder, and folders
// that cannot be read: two with no rights at all, one that can be searched
// but not read (none of the three can be opened), one that can be read
// but not searched.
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
  p.File("t/Section 2/line\nbreak.txt", "n");
  p.File("t/Section 2/tab\tand \xff\xfe.txt", "t");
  p.File("t/Section 9/Report 4/last.zzz", "z");
  p.File("t/Section 3/locked/secret.txt", "s");
  p.File("t/Section 7/Report 1/shut/secret.txt", "s");
  p.File("t/Section 4/unreadable/secret.txt", "s");
  p.File("t/Section 6/unsearchable/secret.txt", "s");
  ASSERT_EQ(symlink("../Section 1", p.c("t/Section 5/link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("t/Section 6/broken.txt").c_str()), 0);
  ASSERT_EQ(chmod(p.c("t/Section 3/locked").c_str(), 0), 0);
  ASSERT_EQ(chmod(p.c("t/Section 7/Report 1/shut").c_str(), 0), 0);
  ASSERT_EQ(chmod(p.c("t/Section 4/unreadable").c_str(), 0311), 0);
  ASSERT_EQ(chmod(p.c("t/Section 6/unsearchable").c_str(), 0644), 0);
}

TEST(Walk, EveryWayOfReadingGivesTheListingOfOneThread) {
  TempPrefix p;
  MakeTree(p);
  struct Case {
    const char* pattern;
    int status;
    int failures;  // lines on standard error
  };
  const Case cases[] = {
      {"c:\\t\\*.*", kExitUnreadable, 4},
      {"c:\\t\\*.txt", kExitUnreadable, 4},
      // The only match comes last: the volume lines come with it.
      {"c:\\t\\*.zzz", kExitUnreadable, 3},
      // Long names and short names alike.
      {"c:\\t\\long*.*", kExitUnreadable, 3},
      {"c:\\t\\LONGFI~2.TXT", kExitUnreadable, 3},
      {"c:\\t\\nothing.qq", kExitUnreadable, 4},
      {"c:\\t\\section 3\\*.*", kExitUnreadable, 1},
  };
  for (const Case& c : cases) {
    const Listed one = ExpectSameEveryWay(p, c.pattern);
    EXPECT_EQ(one.status, c.status) << c.pattern;
    EXPECT_EQ(std::count(one.err.begin(), one.err.end(), '\n'), c.failures) << c.pattern << "\n"
                                                                            << one.err;
  }
  const Listed all = ListWith(p, "c:\\t\\*.*", kEight);
  EXPECT_EQ(all.err,
            "Access denied - C:\\T\\SECTIO~4\\LOCKED\n"
            "Access denied - C:\\T\\SECTIO~5\\UNREAD~1\n"
            "Access denied - C:\\T\\SECTIO~7\\UNSEAR~1\n"
            "Access denied - C:\\T\\SECTIO~8\\REPORT~2\\SHUT\n");
  EXPECT_NE(all.listing.find(" Directory of C:\\T\\SECTIO~1\\REPORT~3\\DEEP\\DEEPER\r\n"),
            std::string::npos);
  EXPECT_NE(all.listing.find("line?break.txt\r\n"), std::string::npos);
  EXPECT_EQ(all.listing.find(" Volume in drive C has no label\r\n"), 0u);
  // The work really was handed out, many directories at once.
  EXPECT_GT(all.report.handed_out, 60u);
  EXPECT_GT(all.report.most_in_flight, 1u);
  EXPECT_EQ(all.report.workers, 8u);
  // Every step starts on two threads and adds the others as it goes.
  const Listed every_step = ListWith(p, "c:\\t\\*.*", kEveryStepOnEight);
  EXPECT_GT(every_step.report.spilled, 60u);
  EXPECT_EQ(every_step.report.workers, 8u);

  // A listing written inside the tree it lists shows itself as big as it
  // was when its row was written, however the tree is read.
  ASSERT_EQ(chmod(p.c("t/Section 8").c_str(), 0777), 0);
  const Listed inside = ExpectSameEveryWay(p, "c:\\t\\*.*", "t/Section 8/out.dir");
  EXPECT_NE(inside.listing.find("out.dir"), std::string::npos);
  ASSERT_EQ(unlink(p.c("t/Section 8/out.dir").c_str()), 0);
}

TEST(Walk, AnOutputThatFailsStopsTheWalkWhereOneThreadWould) {
  TempPrefix p;
  MakeTree(p);
  const Listed whole = ListWith(p, "c:\\t\\*.*", kOne);
  ASSERT_GT(whole.listing.size(), 20000u);
  for (long limit : {0L, 1L, 700L, 9000L, 20000L}) {
    const Listed cut = ExpectSameEveryWay(p, "c:\\t\\*.*", "out.dir", limit);
    EXPECT_TRUE(cut.listing == whole.listing.substr(0, static_cast<size_t>(limit))) << limit;
    EXPECT_NE(cut.closed.find("cannot write"), std::string::npos) << limit << ": " << cut.closed;
    // Failures met after the output failed are not told.
    EXPECT_LE(cut.err.size(), whole.err.size()) << limit;
    EXPECT_EQ(whole.err.compare(0, cut.err.size(), cut.err), 0) << limit;
    // Handing out at every step, blocks fail in their scratch files: the
    // run fails all the same, with what came before intact.
    const Listed every = ListWith(p, "c:\\t\\*.*", kEveryStepOnEight, "out.dir", limit);
    EXPECT_NE(every.closed, "") << limit;
    EXPECT_EQ(whole.listing.compare(0, every.listing.size(), every.listing), 0) << limit;
  }
}

// Lists c:\t\*.* /s the way `way` says into `out`, in this process: its
// exit status, its standard error, and "not closed" when the output could
// not be closed.
std::string ListHere(const TempPrefix& p, const Way& way, FileWriter& out) {
  DirOptions options;
  options.recursive = true;
  options.in_flight = way.in_flight;
  options.hand_out_every_step = way.every_step;
  std::ostringstream err;
  const int status = RunDir(p.drives(), "c:\\t\\*.*", options, out, err);
  return std::to_string(status) + "\n" + err.str() + (out.Close().ok() ? "" : "not closed\n");
}

// Runs `work` in a child process and returns what it told. The child is
// killed, and the test fails, only when it has not told within two minutes:
// a walk that never ends must not hold up the suite.
std::string TellFromChild(const std::function<std::string()>& work) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    const std::string told = work();
    FileWriter pipe_out;
    pipe_out.Attach(pipe_fds[1], "pipe");
    pipe_out.Write(told);
    _exit(pipe_out.Close().ok() ? 0 : 127);
  }
  close(pipe_fds[1]);
  std::string told;
  if (!ReadFromChild(pipe_fds[0], pid, &told)) told = "the child never finished";
  close(pipe_fds[0]);
  int wait_status = 0;
  if (waitpid(pid, &wait_status, 0) != pid || !WIFEXITED(wait_status) ||
      WEXITSTATUS(wait_status) != 0)
    told += "\nthe child did not end normally";
  return told;
}

TEST(Walk, ADirectoryThatCannotBeOpenedForWantOfDescriptorsIsAFailureAndTheWalkGoesOn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' runtime opens descriptors of its own (a pipe to check
  // memory before it reports), so it cannot run with none to spare.
  GTEST_SKIP() << "needs a process with no descriptor to spare";
#endif
  TempPrefix p;
  p.File("t/top.txt", "t");
  p.File("t/A/a.txt", "a");
  p.File("t/B/b.txt", "b");
  p.File("t/B/C/c.txt", "c");
  for (const Way& c : {kOne, kEight, kEveryStepOnEight}) {
    const std::string told = TellFromChild([&] {
      FileWriter out;
      if (!out.Create(p.c("out.dir")).ok()) return std::string("no output");
      // Room for the start directory and no more.
      const int lowest_free = dup(0);
      close(lowest_free);
      struct rlimit rl;
      getrlimit(RLIMIT_NOFILE, &rl);
      rl.rlim_cur = static_cast<rlim_t>(lowest_free + 1);
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return std::string("no limit");
      return ListHere(p, c, out);
    });
    EXPECT_EQ(told, std::to_string(kExitFailed) +
                        "\n"
                        "Cannot open C:\\T\\A: Too many open files\n"
                        "Cannot open C:\\T\\B: Too many open files\n")
        << c.name;
    const std::string listing = testing::ReadFile(p.c("out.dir"));
    EXPECT_NE(listing.find("top.txt"), std::string::npos) << c.name;
    EXPECT_NE(listing.find("Total Files Listed:"), std::string::npos) << c.name;
  }
}

TEST(Walk, AWalkStoppedByItsOutputLeavesNoDescriptorOpen) {
  // A listing many times the output's buffer, with directories read ahead
  // that hold descriptors for their own subdirectories.
  TempPrefix p;
  for (int part = 0; part < 30; ++part) {
    const std::string dir = "t/Part " + std::to_string(part) + "/";
    for (int f = 0; f < 60; ++f) p.File(dir + "File number " + std::to_string(f) + ".txt", "f");
    for (int sub = 0; sub < 6; ++sub) {
      p.File(dir + "Sub " + std::to_string(sub) + "/x/x.txt", "x");
      p.File(dir + "Sub " + std::to_string(sub) + "/y/y.txt", "y");
    }
  }
  const std::string told = TellFromChild([&] {
    std::string told;
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {1 << 20, 1 << 20};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) return std::string("no limit");
    for (const Way& way : kWays) {
      for (long limit : {0L, 70000L, 140000L}) {
        if (way.every_step) continue;  // its scratch files fail first
        const int before = OpenDescriptors();
        FileWriter out;
        if (!out.Create(p.c("out.dir")).ok()) return std::string("no output");
        rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(1 << 20)};
        setrlimit(RLIMIT_FSIZE, &rl);
        DirOptions options;
        options.recursive = true;
        options.in_flight = way.in_flight;
        options.max_open_dirs = way.max_open_dirs;
        std::ostringstream err;
        RunDir(p.drives(), "c:\\t\\*.*", options, out, err);
        const bool failed = !out.Close().ok();
        rl = {1 << 20, 1 << 20};
        setrlimit(RLIMIT_FSIZE, &rl);
        const int after = OpenDescriptors();
        if (!failed || after != before)
          told += std::string(way.name) + " at " + std::to_string(limit) + ": " +
                  std::to_string(before) + " -> " + std::to_string(after) +
                  (failed ? "\n" : ", the output did not fail\n");
      }
    }
    return told;
  });
  EXPECT_EQ(told, "");
}

TEST(Walk, AHugeFlatFolderListsAsOnOneThreadWithItsStatCallsShared) {
  // Sizes that tell the entries apart, names numbered in one group, case
  // twins, a plain name holding "~", folders, links, and a folder that can
  // be read but not searched.
  TempPrefix p;
  for (int i = 0; i < 3000; ++i)
    p.File("big/Backup copy " + std::to_string(i * 7919 % 3000) + ".txt",
           std::string(static_cast<size_t>(i % 97), 'b'));
  for (int i = 0; i < 1500; ++i)
    p.File("big/f" + std::to_string(i) + ".dat", std::string(i % 13, 'f'));
  p.File("big/README.TXT", "1");
  p.File("big/readme.txt", "22");
  p.File("big/BACKUP~2.TXT", "333");
  for (int i = 0; i < 20; ++i) p.File("big/Folder " + std::to_string(i) + "/in.txt", "i");
  ASSERT_EQ(symlink("Folder 3", p.c("big/link to folder").c_str()), 0);
  ASSERT_EQ(symlink("f7.dat", p.c("big/link.dat").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", p.c("big/broken.txt").c_str()), 0);
  for (int i = 0; i < 3000; ++i) p.File("big/Shut/s" + std::to_string(i), "s");
  ASSERT_EQ(chmod(p.c("big/Shut").c_str(), 0444), 0);

  const Listed one = ExpectSameEveryWay(p, "c:\\big\\*.*");
  EXPECT_EQ(one.status, kExitUnreadable);
  EXPECT_EQ(one.err, "Access denied - C:\\BIG\\SHUT\n");
  EXPECT_NE(one.listing.find("BACKUP~1 TXT"), std::string::npos);
  EXPECT_NE(one.listing.find("BACKUP~3 TXT"), std::string::npos);
  // Every step: the stat calls are shared after the first, whatever their
  // speed, and the folder is sorted in runs through scratch files.
  const Listed every_step = ListWith(p, "c:\\big\\*.*", kEveryStepOnEight);
  EXPECT_GT(every_step.report.pieces_shared, 0u);
  EXPECT_GT(every_step.report.sorted_in_runs, 0u);
  EXPECT_EQ(one.report.sorted_in_runs, 0u);

  // A listing written into that folder, after hundreds of kilobytes of its
  // rows, shows itself as big as one thread does.
  ASSERT_EQ(chmod(p.c("big").c_str(), 0777), 0);
  const Listed inside = ExpectSameEveryWay(p, "c:\\big\\*.*", "big/zz out.dir");
  ASSERT_NE(inside.listing.find("zz out.dir"), std::string::npos);
}

TEST(Walk, TheOutputsOwnRowAfterALargeBlockIsAsOnOneThread) {
  // A block between the output's buffer (64 KB) and the size from which
  // blocks go through a scratch file, written from memory on one thread
  // and from a scratch file when every block is spilled; then the folder
  // that holds the output, whose row shows what was written before it.
  TempPrefix p;
  for (int f = 0; f < 1500; ++f) p.File("t/a/File number " + std::to_string(f) + ".txt", "f");
  p.Dir("t/b");
  ASSERT_EQ(chmod(p.c("t/b").c_str(), 0777), 0);
  const Listed one = ExpectSameEveryWay(p, "c:\\t\\*.*", "t/b/out.dir");
  ASSERT_NE(one.listing.find("out.dir"), std::string::npos);
}

TEST(Walk, DescriptorsHeldElsewhereInTheProcessLeaveTheListingAsItIs) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "needs a process with no descriptor to spare";
#endif
  // A comb: each level holds the next one and a sibling with a file, so
  // that the walk keeps a descriptor for every level it is still below.
  TempPrefix p;
  std::string level = "t";
  for (int i = 0; i < 40; ++i) {
    p.File(level + "/e/f.txt", "f");
    level += "/d";
  }
  p.File(level + "/last.txt", "l");
  for (const Way& c : {kOne, kEight, kEveryStepOnEight}) {
    const std::string told = TellFromChild([&] {
      const auto list = [&](const std::string& name) {
        FileWriter out;
        if (!out.Create(p.c(name)).ok()) return std::string("no output");
        return ListHere(p, c, out);
      };
      const std::string free_run = list("free.dir");
      // The walk counts on about half of a limit of 64 and finds a few
      // descriptors left: the rest are held by the caller.
      struct rlimit rl;
      getrlimit(RLIMIT_NOFILE, &rl);
      rl.rlim_cur = 64;
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0) return std::string("no limit");
      for (int fd = 0; fd >= 0 && fd < 57;) fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
      const std::string tight_run = list("tight.dir");
      if (tight_run != free_run) return "with few descriptors: " + tight_run;
      return testing::ReadFile(p.c("tight.dir")) == testing::ReadFile(p.c("free.dir"))
                 ? std::string("same")
                 : std::string("the listing differs");
    });
    EXPECT_EQ(told, "same") << c.name;
  }
}

// Builds a chain `depth` levels deep under host directory `top`, each level
// holding a file and the next level, relative to each level, so that the
// tree may go past PATH_MAX.
void MakeChain(const std::string& top, int depth) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << top;
  for (int level = 0; level < depth; ++level) {
    close(openat(fd, level % 7 ? "f.txt" : "Long name.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_EQ(mkdirat(fd, level % 2 ? "Level of a chain" : "d", 0755), 0);
    int next = openat(fd, level % 2 ? "Level of a chain" : "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    close(fd);
    fd = next;
  }
  close(fd);
}

TEST(Walk, PathsBeyondPathMaxListAsOnOneThread) {
  TempPrefix p;
  p.Dir("chain");
  // About 11,000 bytes of host path.
  MakeChain(p.c("chain"), 1200);
  const Listed one = ExpectSameEveryWay(p, "c:\\chain\\*.txt");
  EXPECT_EQ(one.status, kExitDone) << one.err;
  EXPECT_EQ(std::count(one.listing.begin(), one.listing.end(), '\n'), 2 + 5 * 1200 + 3);
  // The chain is removed by renaming its rest up a level, step by step.
  int base = open(p.c().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int level = 0;; ++level) {
    int fd = openat(base, "chain", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const char* next = level % 2 ? "Level of a chain" : "d";
    const bool more = renameat(fd, next, base, "rest") == 0;
    unlinkat(fd, level % 7 ? "f.txt" : "Long name.txt", 0);
    close(fd);
    ASSERT_EQ(unlinkat(base, "chain", AT_REMOVEDIR), 0);
    if (!more) break;
    ASSERT_EQ(renameat(base, "rest", base, "chain"), 0);
  }
  close(base);
}

}  // namespace
}  // namespace tabulon
