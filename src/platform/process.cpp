#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tabulon {
namespace {

std::vector<std::string> BuildEnvironment(const SpawnRequest& request) {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : request.env)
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

Status Spawn(const SpawnRequest& request, bool detach, pid_t* pid) {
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
  if (err != 0) return Status::Fail(ErrnoMessage("cannot start " + request.program, err));
  return Status::Ok();
}

}  // namespace

Status SpawnAndWait(const SpawnRequest& request, const std::function<void()>& idle,
                    int* exit_code) {
  pid_t pid = 0;
  Status s = Spawn(request, false, &pid);
  if (!s.ok()) return s;
  int status = 0;
  long pause_ns = 1000000;
  for (;;) {
    pid_t r = waitpid(pid, &status, idle ? WNOHANG : 0);
    if (r == pid) break;
    if (r < 0) {
      if (errno == EINTR) continue;
      return Status::Fail(ErrnoMessage("cannot wait for " + request.program));
    }
    idle();
    struct timespec ts = {0, pause_ns};
    nanosleep(&ts, nullptr);
    if (pause_ns < 20000000) pause_ns *= 2;
  }
  if (exit_code)
    *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return Status::Ok();
}

Status SpawnDetached(const SpawnRequest& request) {
  pid_t pid = 0;
  return Spawn(request, true, &pid);
}

}  // namespace tabulon
