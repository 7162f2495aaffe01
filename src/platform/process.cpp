#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

extern char** environ;

namespace tabulon {
namespace {

WaitFunction g_wait = &waitpid;

std::vector<std::string> BuildEnvironment(const SpawnRequest& request) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : request.env)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    for (const std::string& name : request.unset)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(std::move(entry));
  }
  for (const auto& [name, value] : request.env) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

Status Spawn(const SpawnRequest& request, bool detach, int error_fd, pid_t* pid) {
  std::vector<std::string> argv_s;
  argv_s.push_back(request.program);
  argv_s.insert(argv_s.end(), request.args.begin(), request.args.end());
  std::vector<std::string> env_s = BuildEnvironment(request);
  std::vector<char*> argv = Pointers(argv_s);
  std::vector<char*> envp = Pointers(env_s);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return Status::Fail("cannot start a program");
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return Status::Fail("cannot start a program");
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (error_fd >= 0)
    posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
  else
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (detach) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attr, flags);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  int err = posix_spawn(pid, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return Status::Errno("cannot start " + request.program, err);
  return Status::Ok();
}

// Keeps the last kErrorTailBytes read from a child's standard error.
class ErrorTail {
 public:
  explicit ErrorTail(int fd) : fd_(fd) {}
  ~ErrorTail() {
    if (fd_ >= 0) close(fd_);
  }
  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Waits up to `ms` for output and reads what there is; closes at its end.
  void Read(int ms) {
    if (fd_ < 0) return;
    struct pollfd p = {fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    ReadNow();
  }
  // Reads what there is, once the pipe has output or has ended.
  void ReadNow() {
    if (fd_ < 0) return;
    char buf[4096];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      close(fd_);
      fd_ = -1;
      return;
    }
    std::string_view got(buf, static_cast<size_t>(n));
    for (char c : got)
      if (c == '\n') ++lines_;
    if (head_.size() < kErrorTailBytes)
      head_.append(got.substr(0, std::min(got.size(), kErrorTailBytes - head_.size())));
    tail_.append(got);
    if (tail_.size() > 2 * kErrorTailBytes) tail_.erase(0, tail_.size() - kErrorTailBytes);
  }
  void Take(ExitInfo* exit) {
    if (tail_.size() > kErrorTailBytes) tail_.erase(0, tail_.size() - kErrorTailBytes);
    if (!tail_.empty() && tail_.back() != '\n') ++lines_;
    exit->error_head = std::move(head_);
    exit->error_tail = std::move(tail_);
    exit->error_lines = lines_;
  }

 private:
  int fd_;
  std::string head_, tail_;
  long lines_ = 0;
};

// Waits up to `ms` for the child behind `pidfd` (-1: not watched) to end or
// for output on `errors`, and reads that output.
void AwaitChild(int pidfd, ErrorTail& errors, int ms) {
  struct pollfd fds[2];
  nfds_t n = 0;
  if (pidfd >= 0) fds[n++] = {pidfd, POLLIN, 0};
  const nfds_t on_errors = n;
  if (errors.open()) fds[n++] = {errors.fd(), POLLIN, 0};
  if (n == 0) {
    struct timespec ts = {0, ms * 1000000L};
    nanosleep(&ts, nullptr);
    return;
  }
  if (poll(fds, n, ms) > 0 && on_errors < n && fds[on_errors].revents != 0) errors.ReadNow();
}

// A child that can no longer be waited for is not left running, nor as a
// zombie: it is killed and reaped with a plain wait.
void EndChild(pid_t pid) {
  if (kill(pid, SIGKILL) != 0) return;  // gone already (ESRCH), or reaped elsewhere
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void SetWaitForTesting(WaitFunction wait) { g_wait = wait ? wait : &waitpid; }

Status SpawnAndWait(const SpawnRequest& request, const std::function<bool()>& idle,
                    ExitInfo* exit) {
  int pipe_fds[2] = {-1, -1};
  if (exit && pipe2(pipe_fds, O_CLOEXEC) != 0) {
    const int err = errno;
    return Status::Errno("cannot start " + request.program, err);
  }
  pid_t pid = 0;
  Status s = Spawn(request, false, pipe_fds[1], &pid);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  ErrorTail errors(pipe_fds[0]);
  if (!s.ok()) return s;
  int status = 0;
  int pause_ms = 1;
  // Tells when the child ends, so the wait need not sleep past it; -1 where
  // the kernel has no process descriptors.
#ifdef SYS_pidfd_open
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  const int pidfd = -1;
#endif
  for (;;) {
    pid_t r = g_wait(pid, &status, (idle || errors.open()) ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      if (pidfd >= 0) close(pidfd);
      EndChild(pid);
      return Status::Errno("cannot wait for " + request.program, err);
    }
    const bool busy = idle && idle();
    if (busy)
      errors.Read(0);
    else
      AwaitChild(pidfd, errors, pause_ms);
    pause_ms = busy ? 1 : std::min(pause_ms * 2, 20);
  }
  if (pidfd >= 0) close(pidfd);
  if (exit) {
    // Whatever the child wrote before it ended is in the pipe; a program it
    // left behind may still hold the pipe open, so read only what is there.
    fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
    for (int i = 0; i < 64 && errors.open(); ++i) errors.Read(0);
    exit->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    exit->code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + exit->signal;
    errors.Take(exit);
  }
  return Status::Ok();
}

Status SpawnDetached(const SpawnRequest& request) {
  pid_t pid = 0;
  return Spawn(request, true, -1, &pid);
}

}  // namespace tabulon
