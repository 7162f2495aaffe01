// The inventory lists exactly the directory that was chosen, or fails with a
// message; no name ever becomes a command, and no run mixes with another.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <utility>

#include "exec/scratch_lock.h"
#include "report/inventory_run.h"
#include "state/shared_state.h"
#include "support/core_fixture.h"
#include "support/open_watch.h"
#include "support/wait_for.h"
#include "support/without_override.h"

namespace tabulon {
namespace {

using testing::FileExists;
using testing::InventoryOutcome;
using testing::ReadFile;
using InventoryTrust = testing::CoreTest;

// Writes a shell script to `path` that creates `marker` when it runs, so the existence of `marker`
// afterwards tells whether the script was started. The marker path stands between single quotes in
// the script and must hold no single quote itself. A failed ASSERT here returns from this helper
// only; the calling test goes on.
void Executable(const std::string& path, const std::string& marker) {
  std::string script = "#!/bin/sh\ntouch '" + marker + "'\n";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0755);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  close(fd);
}

TEST_F(InventoryTrust, HostileChosenDirectoriesListExactlyThemselvesOrFail) {
  prefix.Dir("Tabulon App");
  // Each case: the chosen directory (relative to drive C) holds "right.txt"; a
  // sibling that a careless conversion would reach holds "wrong.txt".
  struct Case {
    std::string chosen;   // relative to drive C; "" when `dos` says it all
    std::string sibling;  // a neighbour that must not be listed, or ""
    std::string dos;      // the DOS path chosen, when not c:\ + chosen + "\"
    const char* failure;  // a part of the failure message, or nullptr: must succeed
  };
  // A path of thirty nested folders, each name longer than eight characters and with blanks in it.
  // The relative path comes to 4 + 10 x 15 + 20 x 16 = 474 bytes.
  const std::string deep = [] {
    std::string d = "deep";
    for (int i = 0; i < 30; ++i) d += "/level number " + std::to_string(i);
    return d;
  }();
  const Case cases[] = {
      {"twins/Docs", "twins/docs", "", nullptr},
      {"twins2/docs", "twins2/Docs", "", nullptr},
      {"years/reports 1998", "years/Reports 1998", "", nullptr},
      {"squeeze/old docs", "squeeze/olddocs", "", nullptr},
      {"squeeze/a b", "squeeze/ab", "", nullptr},
      {"blanks/   ", "", "", nullptr},
      {"tab/a\tb", "tab/ab", "", nullptr},
      {"feed/a\nz:", "feed/az:", "", nullptr},
      {"quote/say \"hi\" > out", "", "", nullptr},
      {deep, "", "", nullptr},
      {"", "", "c:\\missing\\", "does not exist"},
      {"", "", "c:\\a file.txt\\", "is not a directory"},
      {"", "", "c:tabulon app\\", "is not a full DOS path"},
  };
  // Serves two checks: one case chooses this file as if it were a directory, and its name in a
  // listing would show that the run had listed the root of drive C.
  prefix.File("a file.txt", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen + c.dos);
    std::string dos = c.dos;
    if (!c.chosen.empty()) {
      prefix.File(c.chosen + "/right.txt");
      if (!c.sibling.empty()) prefix.File(c.sibling + "/wrong.txt");
      // For example "twins/Docs" becomes "c:\twins\Docs\". Only the slashes change, so letter
      // case, blanks, tabs and line feeds reach the run exactly as the case spells them.
      dos = "c:\\" + c.chosen + "\\";
      for (char& ch : dos)
        if (ch == '/') ch = '\\';
    }
    InventoryOutcome run = Inventory(dos);
    for (const std::string& batch : run.batches) {
      // A batch ends in a carriage return and a line feed. Without those two, what is left must be
      // a single line, so a line feed or tab taken over from a folder name fails the check below.
      std::string line = batch.substr(0, batch.size() - 2);
      // The cast matters where char is signed: a byte above 127 would otherwise be negative and
      // fail although it is no control character.
      for (char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 32) << batch;
    }
    if (c.failure) {
      EXPECT_FALSE(run.status.ok());
      EXPECT_NE(run.status.message().find(c.failure), std::string::npos) << run.status.message();
      continue;
    }
    ASSERT_TRUE(run.status.ok()) << run.status.message();
    // The tabs on both sides make the match a whole field, so a longer name that merely contains
    // "right.txt" does not count.
    EXPECT_NE(run.text.find("\tright.txt\t"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("wrong.txt"), std::string::npos) << run.text;
    // Nothing above the chosen directory: right.txt is the only file row.
    EXPECT_EQ(run.text.find("a file.txt"), std::string::npos);
  }
}

// Changes the tree over and over on a thread of its own while it lives.
class Churn {
 public:
  // The thread starts inside the initializer list and keeps `this`, so the object has to stay
  // where it is. Whatever `step` refers to must outlive it.
  explicit Churn(std::function<void()> step)
      : thread_([this, step = std::move(step)] {
          while (!stop_) step();
        }) {}
  // The flag is set before the join, or the join would never return. The loop looks at the flag
  // only between steps, so a step that has begun runs to its end. Without the join, destroying a
  // running std::thread would end the whole program.
  ~Churn() {
    stop_ = true;
    thread_.join();
  }

 private:
  // Must stay declared before thread_: members are initialized in order of declaration, and the
  // new thread reads this flag at once.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(InventoryTrust, ASiblingThatAppearsMeanwhileIsNeverListedInstead) {
  prefix.Dir("Tabulon App");
  prefix.File("years/Reports 1997/right.txt");
  prefix.File("sibling/wrong.txt");
  prefix.File("outside/wrong.txt");
  // "Reports 1996" and "Reports 1997" both shorten to REPORT and a number, so whether the sibling
  // is there can change which folder a given short name means.
  const std::string sibling = prefix.c("years/Reports 1996");  // takes REPORT~1 when there
  struct Case {
    const char* what;
    std::function<void()> step;
  };
  const Case cases[] = {
      {"a sibling folder comes and goes",
       [&] {
         // Each step puts the tree back as it found it, so it can be repeated for as long as the
         // runs last, and the next case starts from the same tree.
         rename(prefix.c("sibling").c_str(), sibling.c_str());
         rename(sibling.c_str(), prefix.c("sibling").c_str());
       }},
      {"a sibling link to a folder outside comes and goes",
       [&] {
         symlink(prefix.c("outside").c_str(), sibling.c_str());
         // Removes the link itself; the folder it points to stays.
         unlink(sibling.c_str());
       }},
  };
  constexpr int kRuns = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int listed = 0, changed = 0;
    std::map<std::string, int> other_failures;
    {
      // Lives in a block of its own: its destructor waits for the last step, so the tree is quiet
      // again before the results are summed up.
      Churn churn(c.step);
      for (int run = 0; run < kRuns; ++run) {
        InventoryOutcome out = Inventory("c:\\years\\Reports 1997\\");
        if (out.status.ok()) {
          ++listed;
          EXPECT_NE(out.text.find("\tright.txt\t"), std::string::npos) << out.text;
          // Two results are accepted: a listing of the chosen folder, or the exact message that
          // the directory changed. Any other message is counted by its text and fails the test
          // below.
          EXPECT_EQ(out.text.find("wrong.txt"), std::string::npos) << out.text;
        } else if (out.status.message() ==
                   "The directory changed while it was being listed - c:\\years\\Reports 1997\\") {
          ++changed;
        } else {
          ++other_failures[out.status.message()];
        }
      }
    }
    std::string others;
    for (const auto& [message, n] : other_failures)
      others += std::to_string(n) + " x " + message + "\n";
    // How the runs divide between listed and changed depends on timing, so the numbers are printed
    // and not checked.
    std::printf("%s: %d listed, %d changed, others:\n%s", c.what, listed, changed, others.c_str());
    // The chosen folder is always there to check: nothing fails for another
    // reason.
    EXPECT_TRUE(other_failures.empty()) << others;
  }
}

TEST_F(InventoryTrust, ALineFeedInAFolderNameNeverStartsAProgram) {
  prefix.Dir("Tabulon App");
  // The batch line once split at the line feed, and its second half
  // "c:\x\p\*.* /s > ..." started the file named "*.*" below.
  const std::string marker = prefix.root() + "/ran";
  // The folder in x is named "a", a line feed and "c:", and it holds x/p/page.txt. Cut at the line
  // feed, the chosen path would name the separate folder c:\x\p made next.
  prefix.File("x/a\nc:/x/p/page.txt");
  prefix.Dir("x/p");
  Executable(prefix.c("x/p/*.*"), marker);
  // Set up after the script has been written, since Executable opens the same file. The marker
  // shows only that the script ran; this also notices a mere opening.
  testing::OpenWatch started(prefix.c("x/p/*.*"));
  InventoryOutcome run = Inventory("c:\\x\\a\nc:\\x\\p\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_NE(run.text.find("\tpage.txt\t"), std::string::npos);
  // The folder appears under its short name: "a", line feed, "c", colon gives "a_c_", then "~1".
  // Neither the line feed nor the second colon reaches the command line.
  EXPECT_EQ(run.batches.back(), "dir c:\\x\\a_c_~1\\x\\p\\*.* /s > c:\\tabulon0.dir\r\n");
  EXPECT_FALSE(started.Opened());
  EXPECT_FALSE(FileExists(marker));
}

TEST_F(InventoryTrust, ReportsGoIntoTheProgramDirectoryNotItsCaseTwin) {
  prefix.Dir("Tabulon/Bin");
  prefix.Dir("Tabulon/bin");
  prefix.File("data/one.txt");
  InventoryOutcome run = Inventory("c:\\data\\", {.program_dir = "c:\\Tabulon\\Bin"});
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_TRUE(FileExists(prefix.c("Tabulon/Bin/FILE_DAT.txt")));
  EXPECT_TRUE(FileExists(prefix.c("Tabulon/Bin/FILE_DAT.html")));
  EXPECT_FALSE(FileExists(prefix.c("Tabulon/bin/FILE_DAT.txt")));
  // In lower case this path fits both Bin and bin. The short form checked next, with "bin~1", is
  // the one that tells the twins apart.
  EXPECT_EQ(SharedState().Program_Dir, "c:\\tabulon\\bin\\");
  EXPECT_EQ(SharedState().Short_Program_Dir, "c:\\tabulon\\bin~1\\");
}

TEST_F(InventoryTrust, PathsTooLongForTheSystemFailWithAMessage) {
  prefix.Dir("Tabulon App");
  // The tree is built one level at a time through a directory descriptor, because a single path to
  // the bottom would exceed the 4,096 bytes Linux takes in one call. The DOS path comes to 2 + 25
  // x 201 = 5,027 bytes before the last backslash.
  int fd = open(prefix.c().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  std::string dos = "c:";
  const std::string name(200, 'n');
  for (int i = 0; i < 25; ++i) {  // about 5,000 bytes
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    // The parent is closed once the next level is open and before the ASSERT, so only one
    // descriptor is held from level to level.
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    dos += "\\" + name;
  }
  close(fd);
  InventoryOutcome run = Inventory(dos + "\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("too long"), std::string::npos) << run.status.message();
}

TEST_F(InventoryTrust, FailedListingsAreFailuresAndUnreadableFoldersAWarning) {
  prefix.Dir("Tabulon App");
  prefix.File("tree/a.txt");
  prefix.File("tree/locked/b.txt");
  prefix.File("tree/locked2/c.txt");
  ASSERT_TRUE(Inventory("c:\\tree\\").status.ok());
  const std::string good = ReadFile(prefix.c("Tabulon App/FILE_DAT.txt"));

  if (geteuid() != 0) {  // root reads every folder
    chmod(prefix.c("tree/locked").c_str(), 0);
    chmod(prefix.c("tree/locked2").c_str(), 0);
    InventoryOutcome run = Inventory("c:\\tree\\");
    // The modes are put back before any ASSERT can leave the test, and the later runs need to read
    // the same tree.
    chmod(prefix.c("tree/locked").c_str(), 0755);
    chmod(prefix.c("tree/locked2").c_str(), 0755);
    ASSERT_TRUE(run.status.ok()) << run.status.message();
    ASSERT_FALSE(run.view.events.empty());
    EXPECT_EQ(run.view.events.back(),
              "warning: The inventory is complete except for 2 folders that could not be "
              "read:\rc:\\tree\\locked\rc:\\tree\\locked2");
  }

  // An interpreter that fails or dies: the reason, and the earlier reports stay.
  const std::string interpreter = prefix.root() + "/failing-interpreter";
  std::ofstream(interpreter) << "#!/bin/sh\necho 'partial' > \"$TABULON_PREFIX/drive_c/tabulon0.dir\"\n"
                                "printf '%s\\n' 'cannot write c:\\tabulon0.dir: No "
                                "space left on device' >&2\nexit 1\n";
  chmod(interpreter.c_str(), 0755);
  // From here on command.com is a link to the script. The later cases only rewrite the script's
  // contents, which keeps its mode and leaves the link valid.
  unlink(prefix.c("command.com").c_str());
  ASSERT_EQ(symlink(interpreter.c_str(), prefix.c("command.com").c_str()), 0);
  InventoryOutcome run = Inventory("c:\\tree\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_EQ(run.status.message(),
            "the directory listing failed: cannot write c:\\tabulon0.dir: No space left on device");
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")), good);
  EXPECT_FALSE(FileExists(prefix.c("tabulon0.dir")));  // a partial listing is not kept

  // A complete listing but for seven folders that could not be read.
  std::ofstream(interpreter) << "#!/bin/sh\n'" << TABULON_TEST_BIN_DIR
                             << "/tabulon-interpreter' \"$@\" || exit $?\n"
                                "for n in 1 2 3 4 5 6 7; do echo \"Access denied - C:/TREE/N$n\" >&2; "
                                "done\nexit 2\n";
  // The script first runs the real interpreter and passes on any failure, then adds seven
  // complaints and exits with 2. That status, with these lines, counts as a finished listing with
  // a warning, while 1 above was a failure.
  run = Inventory("c:\\tree\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  // At most five folders are named here and the rest are counted: 7 - 5 gives "and 2 more." The
  // folder names are shown as the interpreter wrote them.
  EXPECT_EQ(run.view.events.back(),
            "warning: The inventory is complete except for 7 folders that could not be read:"
            "\rC:/TREE/N1\rC:/TREE/N2\rC:/TREE/N3\rC:/TREE/N4\rC:/TREE/N5\rand 2 more.");
  EXPECT_NE(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")).find("\ta.txt\t"), std::string::npos);

  std::ofstream(interpreter) << "#!/bin/sh\necho 'row' > \"$TABULON_PREFIX/drive_c/tabulon0.dir\"\n"
                                "kill -SEGV $$\n";
  // The shell kills itself after writing one row. Output in the listing file is not enough for
  // success: the signal has to be reported and the row must not become a report.
  run = Inventory("c:\\tree\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("signal 11"), std::string::npos) << run.status.message();
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")), good);
}

TEST_F(InventoryTrust, BothReportsStayTheEarlierOnesWhenOneCannotBeReplaced) {
  prefix.Dir("Tabulon App");
  prefix.File("tree/a.txt");
  ASSERT_TRUE(Inventory("c:\\tree\\").status.ok());
  const std::string good_text = ReadFile(prefix.c("Tabulon App/FILE_DAT.txt"));
  // Makes the second listing differ from the first. Without it, a text report replaced by mistake
  // would look the same as the earlier one.
  prefix.File("tree/b.txt");
  // FILE_DAT.html cannot be replaced: a directory holding a file stands there.
  ASSERT_EQ(rename(prefix.c("Tabulon App/FILE_DAT.html").c_str(), prefix.c("old.html").c_str()), 0);
  prefix.File("Tabulon App/FILE_DAT.html/keep");
  InventoryOutcome run = Inventory("c:\\tree\\");
  EXPECT_FALSE(run.status.ok());
  EXPECT_NE(run.status.message().find("FILE_DAT.html"), std::string::npos) << run.status.message();
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")), good_text);
  EXPECT_FALSE(FileExists(prefix.c("Tabulon App/FILE_DAT.txt.partial")));
}

TEST_F(InventoryTrust, ScratchAndReportFilesAreNeverWrittenThroughALink) {
  prefix.Dir("Tabulon App");
  prefix.File("tree/a.txt");
  const std::string victim = prefix.root() + "/victim";
  std::ofstream(victim) << "precious";
  for (const char* name : {"tabulon_.bat", "tabulon0.dir", "tabulon2.dir", "Tabulon App/FILE_DAT.txt",
                           "Tabulon App/FILE_DAT.html.partial"})
    ASSERT_EQ(symlink(victim.c_str(), prefix.c(name).c_str()), 0) << name;
  // The program directory's conversion looks up "Tabulon App" through c:\tabulon2.dir.
  InventoryOutcome run = Inventory("c:\\tree\\");
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_EQ(ReadFile(victim), "precious");
  // Read together with the check on the victim: the report holds the new listing while the victim
  // is unchanged, so the name no longer leads to the victim.
  EXPECT_NE(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")).find("a.txt"), std::string::npos);
}

TEST_F(InventoryTrust, SpecialFilesWhereScratchOrReportFilesBelongAreRefusedNeverOpened) {
  prefix.Dir("Tabulon App");
  prefix.File("Tree Of Files/a.txt");  // a long name: its short name is looked up
  // A first good run creates both reports, so the cases below have something to lose and `good`
  // has contents to compare with.
  ASSERT_TRUE(Inventory("c:\\Tree Of Files\\").status.ok());
  const std::string good = ReadFile(prefix.c("Tabulon App/FILE_DAT.txt"));
  // Each place in turn holds a FIFO. Opening one to write or read would wait
  // for the other end for good; it is refused with a message instead.
  struct Case {
    std::string fifo;     // host path
    const char* message;  // a part of the failure message
  };
  const Case cases[] = {
      {prefix.c("tabulon_.bat"), "cannot create c:\\tabulon_.bat: a FIFO (named pipe)"},
      {prefix.c("tabulon0.dir"), "cannot create c:\\tabulon0.dir: a FIFO (named pipe)"},
      {prefix.c("tabulon2.dir"), "cannot create c:\\tabulon2.dir: a FIFO (named pipe)"},
      {prefix.prefix() + "/" + kScratchLockName, "lock file"},
      {prefix.c("Tabulon App/FILE_DAT.txt"), "FILE_DAT.txt: a FIFO (named pipe)"},
      {prefix.c("Tabulon App/FILE_DAT.html"), "FILE_DAT.html: a FIFO (named pipe)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifo);
    const std::string aside = c.fifo + ".aside";
    // Whatever stands at the place is moved aside and put back after the case. The result is not
    // checked, as a scratch file need not exist between runs.
    rename(c.fifo.c_str(), aside.c_str());
    ASSERT_EQ(mkfifo(c.fifo.c_str(), 0644), 0);
    InventoryOutcome run = Inventory("c:\\Tree Of Files\\");
    EXPECT_FALSE(run.status.ok());
    EXPECT_NE(run.status.message().find(c.message), std::string::npos) << run.status.message();
    EXPECT_NE(run.status.message().find("FIFO"), std::string::npos) << run.status.message();
    struct stat st;
    // lstat looks at the name itself and does not open it, so the check cannot block on the FIFO.
    ASSERT_EQ(lstat(c.fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was
    unlink(c.fifo.c_str());
    rename(aside.c_str(), c.fifo.c_str());
  }
  EXPECT_EQ(ReadFile(prefix.c("Tabulon App/FILE_DAT.txt")), good);
}

TEST_F(InventoryTrust, AFolderWhoseParentCanBeSearchedButNotReadIsInventoried) {
  prefix.Dir("Tabulon App");
  prefix.File("home/ann/public_html/index.htm");
  prefix.File("home/ann/www/page.htm");
  prefix.File("home/ann/My Site/x.htm");
  ASSERT_EQ(chmod(prefix.c("home/ann").c_str(), 0111), 0);  // like a home of mode 711
  // The runs only collect text, one result line for each directory and an indented line for each
  // page found. The text is judged after the mode has been restored. An empty result means that
  // permissions could not be enforced, and the test is skipped.
  std::optional<std::string> said = testing::RunWithoutOverride([&] {
    std::string out;
    // The first two names can be used as they are. "My Site" has a blank and needs a short name,
    // and "public~1" is a short name that must be looked up; both need the names in a folder that
    // cannot be read.
    for (const char* dir : {"c:\\home\\ann\\public_html\\", "c:\\home\\ann\\www\\",
                            "c:\\home\\ann\\My Site\\", "c:\\home\\ann\\public~1\\"}) {
      InventoryOutcome run = Inventory(dir);
      out += std::string(dir) + " " + (run.status.ok() ? "ok" : run.status.message()) + "\n";
      for (const char* name : {"index.htm", "page.htm"})
        if (run.status.ok() && run.text.find(std::string("\t") + name + "\t") != std::string::npos)
          out += std::string("  lists ") + name + "\n";
    }
    return out;
  });
  chmod(prefix.c("home/ann").c_str(), 0755);
  if (!said) GTEST_SKIP() << "file permissions cannot be enforced here";
  // A name that no command line can hold needs a short name, which needs the
  // names of the folder: the reason says so.
  const std::string denied = ": Permission denied";
  EXPECT_EQ(said->substr(0, said->find("c:\\home\\ann\\My Site\\")),
            "c:\\home\\ann\\public_html\\ ok\n  lists index.htm\n"
            "c:\\home\\ann\\www\\ ok\n  lists page.htm\n");
  const std::string last = said->substr(said->find("c:\\home\\ann\\My Site\\"));
  EXPECT_NE(last.find("My Site\\: "), std::string::npos) << last;
  EXPECT_NE(
      last.find("public~1\\ cannot be looked for: cannot read c:\\home\\ann\\: Permission denied"),
      std::string::npos)
      << last;
  // A folder that cannot be searched for must not be reported as missing: nothing was read that
  // could show it.
  EXPECT_EQ(last.find("not found"), std::string::npos) << last;
  EXPECT_EQ(last.find("does not exist"), std::string::npos) << last;
  // Two line ends mean one line for each of the last two directories and no indented "lists" line,
  // so neither run succeeded.
  EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 2) << last;
  size_t at = 0;
  // Goes through those two lines: `at` is the start of a line and moves to just past the next line
  // feed. Each line must give the reason by itself.
  for (int n = 0; n < 2; ++n, at = last.find('\n', at) + 1)
    EXPECT_NE(last.substr(at, last.find('\n', at) - at).find(denied), std::string::npos) << last;
}

TEST_F(InventoryTrust, ASecondRunWaitsForTheFirstToReleaseTheLock) {
  prefix.Dir("Tabulon App");
  prefix.File("tree/a.txt");
  // Another copy of the program holds the lock: this run waits, painting.
  const std::string lock_path = prefix.prefix() + "/" + kScratchLockName;
  int other = open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file, not to the process, so this descriptor keeps out the
  // run below although both are in one process.
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  int idles = 0;
  InventoryOutcome run = Inventory("c:\\tree\\", {.idle = [&] {
    // Closing the only descriptor releases the lock. The count may go on rising while the run does
    // its work, hence the check for at least 5.
    if (++idles == 5) close(other);  // the other copy ends
  }});
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_GE(idles, 5);
  EXPECT_NE(run.text.find("\ta.txt\t"), std::string::npos);
}

TEST_F(InventoryTrust, ACopyWithAnotherPrefixWritingTheSameReportsIsWaitedFor) {
  prefix.Dir("Tabulon App");
  prefix.File("tree/a.txt");
  // Another copy of the program, with a prefix of its own, writes the
  // reports of the same directory: nothing of this run starts until it ends.
  int other = open(prefix.c("Tabulon App").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX), 0);
  int idles = 0;
  size_t commands_while_held = 0;
  InventoryOutcome run = Inventory("c:\\tree\\", {.idle = [&] {
    // Idle calls after the release are ignored, so both counts cover only the time the lock was
    // held and `idles` ends at exactly 5.
    if (other < 0) return;
    // Adds up the number of commands seen at each idle call. A total of 0 means that none had been
    // started at any of them.
    commands_while_held += runner.commands.size();
    // The exchange sets `other` to -1 as it is closed, so it is closed once and the test above
    // sees that the lock is gone.
    if (++idles == 5) close(std::exchange(other, -1));  // the other copy ends
  }});
  ASSERT_TRUE(run.status.ok()) << run.status.message();
  EXPECT_EQ(idles, 5);
  EXPECT_EQ(commands_while_held, 0u);
  EXPECT_NE(run.text.find("\ta.txt\t"), std::string::npos);
}

TEST_F(InventoryTrust, TwoProcessesSharingAPrefixEachGetTheirOwnListing) {
  prefix.Dir("Tabulon App");
  prefix.Dir("Other App");
  for (int i = 0; i < 300; ++i) {
    prefix.File("first/f" + std::to_string(i) + ".txt");
    prefix.File("second/s" + std::to_string(i) + ".txt");
  }
  // Both processes use the same prefix and therefore the same scratch files. The first letter of a
  // file name, f or s, tells whose listing a run received.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int ok = 0;
    for (int i = 0; i < 5; ++i) {
      // A program directory of its own keeps the child's reports apart from the parent's, so the
      // two share only the prefix.
      InventoryOutcome run = Inventory("c:\\second\\", {.program_dir = "c:\\Other App"});
      std::string text = ReadFile(prefix.c("Other App/FILE_DAT.txt"));
      ok += run.status.ok() && text.find("\ts299.txt\t") != std::string::npos &&
            text.find("\tf1.txt\t") == std::string::npos;
    }
    // Checks that fail in the child would not reach the parent, so it counts its good runs and
    // answers with the exit status. _exit also skips the fixture's destructors, which belong to
    // the parent.
    _exit(ok == 5 ? 0 : 1);
  }
  for (int i = 0; i < 5; ++i) {
    InventoryOutcome run = Inventory("c:\\first\\");
    ASSERT_TRUE(run.status.ok()) << run.status.message();
    EXPECT_NE(run.text.find("\tf299.txt\t"), std::string::npos);
    EXPECT_EQ(run.text.find("\ts1.txt\t"), std::string::npos);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace tabulon
