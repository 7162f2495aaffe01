// The walk of `dir /s` over trees deeper than the descriptor limit, the stack
// or PATH_MAX allow, and over trees that change under it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "interpreter/dir_command.h"
#include "interpreter/exit_status.h"
#include "interpreter/interpreter.h"
#include "platform/text_file.h"
#include "support/temp_prefix.h"

namespace tabulon {
namespace {

using testing::ReadLines;
using testing::OpenDescriptors;
using testing::TempPrefix;

// Creates the empty file `rel` relative to the open directory `dir`.
bool TouchAt(int dir, const char* rel) {
  int fd = openat(dir, rel, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Builds a comb `depth` levels deep under host directory `top`: each level
// holds the next one, "d", and a sibling "e" that holds "f.txt"; the deepest
// level holds "f.txt" itself. Works relative to each level, so the tree may
// go past PATH_MAX.
void MakeComb(const std::string& top, int depth) {
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << top;
  for (int level = 0; level < depth; ++level) {
    ASSERT_EQ(mkdirat(fd, "e", 0755), 0);
    ASSERT_TRUE(TouchAt(fd, "e/f.txt"));
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0);
    int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(next, 0);
    close(fd);
    fd = next;
  }
  ASSERT_TRUE(TouchAt(fd, "f.txt"));
  close(fd);
}

// Removes every entry of the open directory `fd`: files, and directories
// that hold only files.
void EmptyDirectory(int fd) {
  DIR* dir = fdopendir(dup(fd));
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  while (struct dirent* d = readdir(dir)) {
    std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    if (unlinkat(fd, name.c_str(), 0) == 0) continue;
    int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(sub, 0) << name;
    EmptyDirectory(sub);
    close(sub);
    ASSERT_EQ(unlinkat(fd, name.c_str(), AT_REMOVEDIR), 0) << name;
  }
}

// Removes a comb that MakeComb built as `name` in host directory `parent`,
// in steps that each lift the rest of the chain up one level, so that no
// step needs a long path or many descriptors.
void RemoveComb(const std::string& parent, const std::string& name) {
  int base = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(base, 0);
  std::string current = name;
  for (int step = 0;; ++step) {
    int fd = openat(base, current.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ASSERT_GE(fd, 0) << current;
    std::string rest = step % 2 ? "rest.a" : "rest.b";
    bool more = renameat(fd, "d", base, rest.c_str()) == 0;
    EmptyDirectory(fd);
    close(fd);
    ASSERT_EQ(unlinkat(base, current.c_str(), AT_REMOVEDIR), 0);
    if (!more) break;
    current = rest;
  }
  close(base);
}

// A comb built by MakeComb as `name` in drive C, removed again at the end.
class Comb {
 public:
  Comb(const TempPrefix& p, std::string name, int depth) : p_(p), name_(std::move(name)) {
    p_.Dir(name_);
    MakeComb(p_.c(name_), depth);
  }
  ~Comb() { RemoveComb(p_.c(), name_); }

 private:
  const TempPrefix& p_;
  std::string name_;
};

// The header paths of a `*.txt` listing of a comb `depth` deep at C:\DEEP,
// in the order the walk must meet them: the deepest level, then each level's
// sibling on the way back up.
std::vector<std::string> CombHeaders(int depth) {
  std::vector<std::string> headers;
  std::string path = "C:\\DEEP";
  for (int level = 0; level < depth; ++level) path += "\\D";
  headers.push_back(" Directory of " + path);
  for (int level = depth - 1; level >= 0; --level) {
    path.resize(path.size() - 2);
    headers.push_back(" Directory of " + path + "\\E");
  }
  return headers;
}

std::vector<std::string> Headers(const std::vector<std::string>& lines) {
  std::vector<std::string> headers;
  for (const std::string& line : lines)
    if (line.rfind(" Directory of ", 0) == 0) headers.push_back(line);
  return headers;
}

// Lowers the soft descriptor limit for its lifetime.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    ok_ = getrlimit(RLIMIT_NOFILE, &saved_) == 0;
    struct rlimit low = saved_;
    low.rlim_cur = std::min<rlim_t>(soft, saved_.rlim_max);
    ok_ = ok_ && setrlimit(RLIMIT_NOFILE, &low) == 0;
  }
  ~DescriptorLimit() {
    if (ok_) setrlimit(RLIMIT_NOFILE, &saved_);
  }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  bool ok_ = false;
};

// Runs `work` on a thread of its own with a stack of `stack_bytes`.
void RunWithStack(size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, stack_bytes), 0);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &work), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(DirWalk, ATreeThousandsOfLevelsDeepIsListedWithFewDescriptorsAndASmallStack) {
  TempPrefix p;
  const int depth = 3000;  // host paths of about 6,000 bytes, past PATH_MAX
  Comb comb(p, "deep", depth);
  int status = -1;
  std::string err;
  {
    DescriptorLimit limit(64);
    ASSERT_TRUE(limit.ok());
    // Far too small a stack for one frame per level.
    RunWithStack(256 * 1024, [&] {
      std::ostringstream errors;
      Interpreter interpreter(p.drives(), errors);
      status = interpreter.RunCommand("dir c:\\deep\\*.txt /s > c:\\out.dir");
      err = errors.str();
    });
  }
  EXPECT_EQ(status, kExitDone);
  EXPECT_EQ(err, "");
  std::vector<std::string> lines = ReadLines(p.c("out.dir"));
  // Volume lines, five lines per directory with a match, the totals.
  EXPECT_EQ(lines.size(), 2 + 5 * static_cast<size_t>(depth + 1) + 3);
  EXPECT_TRUE(Headers(lines) == CombHeaders(depth)) << "the headers differ";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "      3001 file(s)              0 bytes");
}

TEST(DirWalk, EveryDescriptorBoundGivesTheSameListingAndHoldsToTheBound) {
  TempPrefix p;
  const int depth = 60;
  Comb comb(p, "deep", depth);
  std::string first;
  for (size_t bound : {2, 3, 5, 32}) {
    FileWriter out;
    ASSERT_TRUE(out.Create(p.c("out.dir")).ok());
    const int before = OpenDescriptors();
    int most = 0;
    DirOptions options;
    options.recursive = true;
    options.max_open_dirs = bound;
    options.after_directory = [&](const std::string&) {
      most = std::max(most, OpenDescriptors() - before);
    };
    std::ostringstream err;
    EXPECT_EQ(RunDir(p.drives(), "c:\\deep\\*.*", options, out, err), kExitDone) << bound;
    ASSERT_TRUE(out.Close().ok());
    EXPECT_EQ(err.str(), "") << bound;
    EXPECT_LE(most, static_cast<int>(bound)) << bound;
    std::string listing = testing::ReadFile(p.c("out.dir"));
    if (first.empty()) first = listing;
    EXPECT_TRUE(listing == first) << "bound " << bound << " changes the listing";
  }
  std::vector<std::string> headers = Headers(ReadLines(p.c("out.dir")));
  EXPECT_EQ(headers.size(), 2u * depth + 1);
  EXPECT_EQ(headers.back(), " Directory of C:\\DEEP\\E");
}

// A tree that changes while it is walked, with only two descriptors held
// (the start and the deepest level), so that C:\T\A is opened again for its
// second subdirectory after its first one has been listed.
TEST(DirWalk, ChangesUnderTheWalkAreFailuresNeverAnotherDirectory) {
  struct Case {
    const char* name;
    std::function<void(const TempPrefix&)> change;   // done once `after` is listed
    const char* message;                             // the line on standard error
    std::vector<std::string> headers;                // the directories listed
    std::vector<std::string> files = {"t/a/b/b.txt", "t/a/c/c.txt", "t/z/z.txt"};
    const char* after = "C:\\T\\A\\B";
  };
  const std::vector<std::string> without_a_c = {" Directory of C:\\T", " Directory of C:\\T\\A",
                                                " Directory of C:\\T\\A\\B",
                                                " Directory of C:\\T\\Z"};
  const Case cases[] = {
      {"another directory in its place",
       [](const TempPrefix& p) {
         ASSERT_EQ(rename(p.c("t/a").c_str(), p.c("t/a.old").c_str()), 0);
         p.File("t/a/c/new.txt", "n");
       },
       "Directory changed during the listing - C:\\T\\A\n", without_a_c},
      {"moved away",
       [](const TempPrefix& p) {
         ASSERT_EQ(rename(p.c("t/a").c_str(), p.c("t/a.old").c_str()), 0);
       },
       "Cannot open C:\\T\\A again: No such file or directory\n", without_a_c},
      {"a subdirectory still to walk removed",
       [](const TempPrefix& p) {
         ASSERT_EQ(unlink(p.c("t/z/z.txt").c_str()), 0);
         ASSERT_EQ(rmdir(p.c("t/z").c_str()), 0);
       },
       "Cannot open C:\\T\\Z: No such file or directory\n",
       {" Directory of C:\\T", " Directory of C:\\T\\A", " Directory of C:\\T\\A\\B",
        " Directory of C:\\T\\A\\C"}},
      // D2 is opened again from the start, down A, B and C. A is the one
      // that changed: the rest of A's tree (Y) is left, not tried and
      // failed again.
      {"another directory two levels above",
       [](const TempPrefix& p) {
         ASSERT_EQ(rename(p.c("t/a").c_str(), p.c("t/a.old").c_str()), 0);
         p.File("t/a/b/c/d2/new.txt", "n");
       },
       "Directory changed during the listing - C:\\T\\A\n",
       {" Directory of C:\\T", " Directory of C:\\T\\A", " Directory of C:\\T\\A\\B",
        " Directory of C:\\T\\A\\B\\C", " Directory of C:\\T\\A\\B\\C\\D1",
        " Directory of C:\\T\\Z"},
       {"t/a/b/c/d1/d.txt", "t/a/b/c/d2/d.txt", "t/a/y/y.txt", "t/z/z.txt"},
       "C:\\T\\A\\B\\C\\D1"},
  };
  for (const Case& c : cases) {
    TempPrefix p;
    for (const std::string& file : c.files) p.File(file, "x");
    FileWriter out;
    ASSERT_TRUE(out.Create(p.c("out.dir")).ok());
    DirOptions options;
    options.recursive = true;
    options.max_open_dirs = 2;
    options.after_directory = [&](const std::string& header) {
      if (header == c.after) c.change(p);
    };
    std::ostringstream err;
    EXPECT_EQ(RunDir(p.drives(), "c:\\t\\*.*", options, out, err), kExitFailed) << c.name;
    ASSERT_TRUE(out.Close().ok());
    EXPECT_EQ(err.str(), c.message) << c.name;
    EXPECT_EQ(Headers(ReadLines(p.c("out.dir"))), c.headers) << c.name;
  }
}

}  // namespace
}  // namespace tabulon
