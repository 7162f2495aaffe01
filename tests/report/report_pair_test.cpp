// The two reports are replaced together: a crash at any step, or a step that
// fails, leaves the earlier pair or the new pair, never one of each.
#include "report/report_pair.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::FileExists;
using testing::ReadFile;
using testing::TempPrefix;

constexpr const char* kText = "FILE_DAT.txt";
constexpr const char* kHtml = "FILE_DAT.html";

// The real calls, each recorded; call number `stop_at` (from 1) is not made
// and the process is killed instead (or, with `fail_with`, it fails with
// that errno); with `after`, the call is made first.
class StoppingCalls : public PairCalls {
 public:
  int stop_at = 0;
  bool after = false;
  int fail_with = 0;
  std::vector<std::string> asked;  // "rename a b", "link a b", "unlink a", "mark a"
  int fail_link = 0;               // errno every Link fails with, when set

  int Rename(const std::string& from, const std::string& to) override {
    return Step("rename " + Name(from) + " " + Name(to),
                [&] { return PairCalls::Rename(from, to); });
  }
  int Link(const std::string& from, const std::string& to) override {
    if (fail_link) {
      asked.push_back("link " + Name(from) + " " + Name(to) + " (fails)");
      errno = fail_link;
      return -1;
    }
    return Step("link " + Name(from) + " " + Name(to), [&] { return PairCalls::Link(from, to); });
  }
  int Unlink(const std::string& path) override {
    return Step("unlink " + Name(path), [&] { return PairCalls::Unlink(path); });
  }
  int Mark(const std::string& path) override {
    return Step("mark " + Name(path), [&] { return PairCalls::Mark(path); });
  }

 private:
  static std::string Name(const std::string& path) { return path.substr(path.rfind('/') + 1); }
  template <class Call>
  int Step(std::string what, Call call) {
    asked.push_back(std::move(what));
    if (static_cast<int>(asked.size()) != stop_at) return call();
    if (fail_with) {
      errno = fail_with;
      return -1;
    }
    if (after) call();
    kill(getpid(), SIGKILL);
    return -1;
  }
};

struct Pair {
  std::string text, html;
  bool operator==(const Pair&) const = default;
};

class ReportPairTest : public ::testing::Test {
 protected:
  void TearDown() override { SetPairCallsForTesting(nullptr); }

  std::string dir() const { return prefix.c("reports"); }
  Pair Read() const { return {ReadFile(dir() + "/" + kText), ReadFile(dir() + "/" + kHtml)}; }
  void Put(const Pair& p) const {
    prefix.File(std::string("reports/") + kText, p.text);
    prefix.File(std::string("reports/") + kHtml, p.html);
  }
  // Writes `p` as the new pair and commits it through `calls`.
  Status Replace(const Pair& p, StoppingCalls* calls, bool unnamed) const {
    SetPairCallsForTesting(calls);
    ReportPair pair;
    Status s = pair.Create(dir(), "c:\\reports\\", kText, kHtml, unnamed);
    if (!s.ok()) return s;
    pair.LetEarlierGo();  // as the program does while the listing is made
    pair.text().Write(p.text);
    pair.html().Write(p.html);
    s = pair.Commit();
    SetPairCallsForTesting(nullptr);
    return s;
  }
  // Only the two reports (or nothing) are left in the directory.
  void ExpectNoLeftovers() const {
    for (const char* suffix : {".partial", ".earlier", ".commit"}) {
      EXPECT_FALSE(FileExists(dir() + "/" + kText + suffix)) << suffix;
      EXPECT_FALSE(FileExists(dir() + "/" + kHtml + suffix)) << suffix;
    }
  }

  TempPrefix prefix;
  const Pair old_pair{"old text", "old html"};
  const Pair new_pair{"new text", "new html"};
};

TEST_F(ReportPairTest, AKillAtEveryStepLeavesAWholePairOnceRecovered) {
  // How many calls a whole replacement makes.
  StoppingCalls counting;
  prefix.Dir("reports");
  Put(old_pair);
  ASSERT_TRUE(Replace(new_pair, &counting, true).ok());
  const int steps = static_cast<int>(counting.asked.size());
  ASSERT_GE(steps, 4) << ::testing::PrintToString(counting.asked);

  for (bool had_pair : {true, false})
    for (bool unnamed : {true, false})
      for (bool after : {false, true})
        for (int k = 1; k <= steps; ++k) {
          SCOPED_TRACE("earlier pair " + std::to_string(had_pair) + ", unnamed " +
                       std::to_string(unnamed) + ", killed " + (after ? "after" : "before") +
                       " step " + std::to_string(k));
          unlink((dir() + "/" + kText).c_str());
          unlink((dir() + "/" + kHtml).c_str());
          if (had_pair) Put(old_pair);
          pid_t child = fork();
          ASSERT_GE(child, 0);
          if (child == 0) {
            StoppingCalls calls;
            calls.stop_at = k;
            calls.after = after;
            Replace(new_pair, &calls, unnamed);
            _exit(0);
          }
          int status = 0;
          ASSERT_EQ(waitpid(child, &status, 0), child);
          const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
          // The next start of the program, or the next run into the directory.
          ASSERT_TRUE(RecoverReportPair(dir(), kText, kHtml).ok());
          const Pair after_crash = Read();
          if (had_pair) {
            EXPECT_TRUE(after_crash == old_pair || after_crash == new_pair)
                << after_crash.text << " / " << after_crash.html;
          } else {
            EXPECT_TRUE(after_crash == Pair{} || after_crash == new_pair)
                << after_crash.text << " / " << after_crash.html;
          }
          if (!killed) {
            EXPECT_EQ(after_crash, new_pair);  // the step was a clean-up one
          }
          ExpectNoLeftovers();
        }
}

TEST_F(ReportPairTest, AStepThatFailsLeavesTheEarlierPairWithOrWithoutHardLinks) {
  prefix.Dir("reports");
  StoppingCalls counting;
  Put(old_pair);
  ASSERT_TRUE(Replace(new_pair, &counting, false).ok());
  const std::vector<std::string> whole = counting.asked;
  // Each call of a replacement fails once in turn, on a file system with hard
  // links and on one without (where the earlier text is moved aside instead).
  for (int no_links : {0, EPERM})
    for (size_t k = 1; k <= whole.size() + 1; ++k) {
      SCOPED_TRACE("no links " + std::to_string(no_links) + ", failing step " + std::to_string(k));
      Put(old_pair);
      StoppingCalls calls;
      calls.fail_link = no_links;
      calls.stop_at = static_cast<int>(k);
      calls.fail_with = EIO;
      Status s = Replace(new_pair, &calls, false);
      const std::string& failed =
          k <= calls.asked.size() ? calls.asked[k - 1] : std::string("nothing");
      SCOPED_TRACE(failed + " in " + ::testing::PrintToString(calls.asked));
      if (s.ok()) {
        // Only a clean-up call failed: the new pair is in place, and what is
        // left is finished by the next recovery.
        ASSERT_TRUE(RecoverReportPair(dir(), kText, kHtml).ok());
        EXPECT_EQ(Read(), new_pair);
      } else {
        EXPECT_NE(s.message().find("cannot write c:\\reports\\FILE_DAT."), std::string::npos)
            << s.message();
        EXPECT_EQ(Read(), old_pair);
      }
      ExpectNoLeftovers();
    }
}

TEST_F(ReportPairTest, ALeftOverReplacementIsFinishedOrUndoneBeforeTheNextOne) {
  prefix.Dir("reports");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, contents
    Pair expected;                                           // after recovery
  };
  const Case cases[] = {
      {"new text in place, earlier text aside, marked",
       {{"FILE_DAT.txt", "new text"},
        {"FILE_DAT.txt.earlier", "old text"},
        {"FILE_DAT.html", "old html"},
        {"FILE_DAT.html.partial", "new html"},
        {"FILE_DAT.txt.commit", ""}},
       {"new text", "new html"}},
      {"both partial, unmarked",
       {{"FILE_DAT.txt", "old text"},
        {"FILE_DAT.html", "old html"},
        {"FILE_DAT.txt.partial", "new text"},
        {"FILE_DAT.html.partial", "new html"}},
       {"old text", "old html"}},
      {"earlier text moved aside, unmarked",
       {{"FILE_DAT.txt.earlier", "old text"},
        {"FILE_DAT.html", "old html"},
        {"FILE_DAT.txt.partial", "new text"},
        {"FILE_DAT.html.partial", "new html"}},
       {"old text", "old html"}},
      {"marked, both partial",
       {{"FILE_DAT.txt", "old text"},
        {"FILE_DAT.html", "old html"},
        {"FILE_DAT.txt.earlier", "old text"},
        {"FILE_DAT.txt.partial", "new text"},
        {"FILE_DAT.html.partial", "new html"},
        {"FILE_DAT.txt.commit", ""}},
       {"new text", "new html"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name :
         {"FILE_DAT.txt", "FILE_DAT.html", "FILE_DAT.txt.earlier", "FILE_DAT.txt.partial",
          "FILE_DAT.html.partial", "FILE_DAT.txt.commit"})
      unlink((dir() + "/" + name).c_str());
    for (const auto& [name, contents] : c.files) prefix.File("reports/" + name, contents);
    // The next run into the directory sees the pair whole before it starts;
    // it then fails on purpose (nothing committed), so the recovery shows.
    {
      ReportPair next;
      ASSERT_TRUE(next.Create(dir(), "c:\\reports\\", kText, kHtml, true).ok());
    }
    EXPECT_EQ(Read(), c.expected);
    ExpectNoLeftovers();
  }
}

}  // namespace
}  // namespace tabulon
