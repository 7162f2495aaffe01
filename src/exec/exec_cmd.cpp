#include "exec/exec_cmd.h"

#include <sstream>
#include <vector>

#include "platform/drives.h"
#include "platform/process.h"

namespace tabulon {

void ProcessRunner::ExecCmd(const std::string& cmdline) {
  std::vector<std::string> words;
  std::istringstream in(cmdline);
  for (std::string w; std::getline(in, w, ' ');)
    if (!w.empty()) words.push_back(w);
  if (words.empty()) {
    last_status_ = Status::Fail("empty command line");
    return;
  }
  Result<std::string> program = drives_.ToHost(words[0]);
  if (!program.ok()) {
    last_status_ = program.status();
    return;
  }
  SpawnRequest request;
  request.program = program.value();
  request.args.assign(words.begin() + 1, words.end());
  request.env.emplace_back("TABULON_PREFIX", drives_.prefix());
  last_status_ = SpawnAndWait(request, idle_, nullptr);
}

}  // namespace tabulon
