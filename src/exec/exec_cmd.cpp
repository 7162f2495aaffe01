/*
 * Runs one command line as a child process and waits for it. Nothing is returned or thrown to
 * report a failure: each way out leaves its result in last_, which callers read through last().
 */
#include "exec/exec_cmd.h"

#include <vector>

#include "platform/directory_identity.h"
#include "platform/drives.h"
#include "platform/process.h"
#include "platform/text.h"

namespace tabulon {

void ProcessRunner::ExecCmd(const std::string& cmdline) {
  // Cleared first, so that a command that fails to start does not show the exit code or error text
  // of the one before.
  last_ = CommandOutcome();
  const std::vector<std::string> words = SplitWords(cmdline);
  if (words.empty()) {
    last_.start = Status::Fail("empty command line");
    return;
  }
  Result<std::string> program = drives_.ToHost(words[0]);
  if (!program.ok()) {
    last_.start = program.status();
    return;
  }
  SpawnRequest request;
  request.program = program.value();
  request.args.assign(words.begin() + 1, words.end());
  request.env.emplace_back("TABULON_PREFIX", drives_.prefix());
  request.unset.emplace_back(kExpectDirVariable);
  for (const auto& variable : env_) request.env.push_back(variable);
  ExitInfo exit;
  std::function<bool()> idle;
  if (idle_ || waiting_)
    idle = [this] {
      // The idle function runs on every call, even when the watcher has more to do; the watcher's
      // answer is kept and returned afterwards.
      const bool busy = waiting_ && waiting_();
      if (idle_) idle_();
      return busy;
    };
  last_.start = SpawnAndWait(request, idle, &exit);
  if (!last_.start.ok()) return;
  last_.exit_code = exit.code;
  last_.signal = exit.signal;
  last_.error_head = std::move(exit.error_head);
  last_.error_tail = std::move(exit.error_tail);
  last_.error_lines = exit.error_lines;
}

}  // namespace tabulon
