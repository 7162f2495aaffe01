/*
 * Forks a child that gives up the capabilities to pass over file permissions, runs the body there
 * and sends its text back through a pipe. The first byte is 1 when the body ran and 0 when it was
 * skipped; the text follows it. The parent reads to the end of the pipe before it reaps the child,
 * because a long text would otherwise fill the pipe and block both.
 */
#include "support/without_override.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tabulon::testing {
namespace {

// Drops the two capabilities from the bounding, permitted, effective and
// inheritable sets of this process; false when that cannot be done.
bool DropOverride() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  bool held = false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    held |= (data[cap / 32].permitted >> (cap % 32) & 1) != 0;
  // Root goes on even when it holds neither capability, since the bounding set still limits what
  // its programs gain on exec.
  if (!held && geteuid() != 0) return true;  // nothing to drop: a plain user
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0 && errno != EINVAL) return false;
  for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    const unsigned bit = 1u << (cap % 32);
    data[cap / 32].effective &= ~bit;
    data[cap / 32].permitted &= ~bit;
    data[cap / 32].inheritable &= ~bit;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

std::optional<std::string> RunWithoutOverride(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    close(fds[0]);
    const char skip = 0, ran = 1;
    if (!DropOverride()) {
      (void)!write(fds[1], &skip, 1);
      _exit(0);
    }
    const std::string said = body();
    (void)!write(fds[1], &ran, 1);
    for (size_t done = 0; done < said.size();) {
      const ssize_t n = write(fds[1], said.data() + done, said.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // _exit skips the exit handlers and the buffered output inherited from the parent, which would
    // otherwise appear twice.
    _exit(0);
  }
  // While the parent keeps its own write end open, read would never report the end of the pipe.
  close(fds[1]);
  std::string got;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!got.empty() && got[0] == 0) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.empty())
    return "the child process ended abnormally, status " + std::to_string(status);
  return got.substr(1);
}

}  // namespace tabulon::testing
