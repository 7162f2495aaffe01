// A failed system call is reported with its own reason, however the message
// naming it is built; a child whose wait fails is neither left running nor
// left unreaped.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "exec/exec_cmd.h"
#include "exec/exec_context.h"
#include "exec/scratch_lock.h"
#include "platform/drives.h"
#include "platform/text_file.h"

namespace {

// While set, every allocation leaves errno at EDOM, as an allocator that
// touches errno on its way may.
std::atomic<bool> g_clobber_errno{false};

}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (g_clobber_errno) errno = EDOM;
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tabulon {
namespace {

class NoRunner : public CommandRunner {
 public:
  void ExecCmd(const std::string&) override {}
};

TEST(SystemErrors, KeepTheirReasonWhileTheMessageIsBuilt) {
  const std::string missing = "/nonexistent-tabulon-dir/sub";
  DriveMap drives(missing);
  NoRunner runner;
  ExecContext exec{drives, runner};
  struct Case {
    const char* what;
    std::function<Status()> fail;
  };
  const Case cases[] = {
      {"lock file", [&] { return ScratchLock().Acquire(exec); }},
      {"reading", [&] { return LineReader().Open(missing + "/listing"); }},
      {"writing", [&] { return FileWriter().Create(missing + "/report"); }},
  };
  for (const Case& c : cases) {
    g_clobber_errno = true;
    Status s = c.fail();
    g_clobber_errno = false;
    EXPECT_FALSE(s.ok()) << c.what;
    EXPECT_EQ(s.error(), ENOENT) << c.what << ": " << s.message();
    EXPECT_NE(s.message().find(strerror(ENOENT)), std::string::npos) << s.message();
  }
}

pid_t g_waited_for = 0;

pid_t FailingWait(pid_t pid, int*, int) {
  g_waited_for = pid;
  errno = EINVAL;
  return -1;
}

TEST(SpawnAndWait, AChildWhoseWaitFailsIsKilledAndReaped) {
  SpawnRequest request;
  request.program = "/bin/sleep";
  request.args = {"infinity"};  // ends only when killed
  SetWaitForTesting(&FailingWait);
  Status s = SpawnAndWait(request, nullptr, nullptr);
  SetWaitForTesting(nullptr);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("cannot wait for /bin/sleep"), std::string::npos) << s.message();
  ASSERT_GT(g_waited_for, 0);
  // Reaped: no process, not even a zombie, holds the id any more.
  const bool gone = kill(g_waited_for, 0) != 0 && errno == ESRCH;
  EXPECT_TRUE(gone);
  if (!gone) {
    kill(g_waited_for, SIGKILL);
    waitpid(g_waited_for, nullptr, 0);
  }
}

}  // namespace
}  // namespace tabulon
